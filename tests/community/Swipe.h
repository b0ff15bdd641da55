#pragma once

#include <QPoint>
#include <QTest>
#include <QWidget>

// A finger's drag on the view the user touches, in steps. The touched view
// moves with the content under the finger, so each step is aimed at the same
// screen point the finger is at.
inline void swipe(QWidget *touched, QPoint from, QPoint delta, int steps = 10)
{
    const QPoint startGlobal = touched->mapToGlobal(from);
    QTest::mousePress(touched, Qt::LeftButton, {}, from);
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(touched, touched->mapFromGlobal(startGlobal + delta * step / steps));
    QTest::mouseRelease(touched, Qt::LeftButton, {}, touched->mapFromGlobal(startGlobal + delta));
}
