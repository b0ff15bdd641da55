#include "TestEnv.h"

#include "Localization.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void settleEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QString testOutputDir()
{
    QString dir = qEnvironmentVariable("ZORVIK_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::current().filePath(QStringLiteral("test-output"));
    QDir().mkpath(dir);
    return dir;
}

void swipe(QWidget *touched, QPoint from, QPoint delta, int steps)
{
    const QPoint startGlobal = touched->mapToGlobal(from);
    QTest::mousePress(touched, Qt::LeftButton, {}, from);
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(touched, touched->mapFromGlobal(startGlobal + delta * step / steps));
    QTest::mouseRelease(touched, Qt::LeftButton, {}, touched->mapFromGlobal(startGlobal + delta));
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString path = QDir(testOutputDir()).filePath(name + QStringLiteral(".png"));
    widget->grab().save(path);
    return path;
}
