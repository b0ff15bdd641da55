/*
 * Gives the tests their waiting, simulated touches, layout checks and readings of the process.
 * Waiting is polling: waitUntil runs the Qt event loop on the calling thread between looks at a
 * condition, and waitUntilInRealTime and answerAlert build on it. The layout checks map widgets
 * into window coordinates and explain a failure in words. Memory sizes and mapped libraries are
 * read from Linux's /proc, and pictures go to the folder testOutputDir picks and creates.
 */
#include "TestEnv.h"

#include "AlertView.h"
#include "Clock.h"
#include "Localization.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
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
        // One last look after the deadline, so a condition met just then still counts.
        if (timer.elapsed() > timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() does not deliver DeferredDelete events, so a wait for an object to go
        // away needs them sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

bool waitUntilInRealTime(ManualClock &clock, const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer real;
    real.start();
    qint64 advanced = 0;
    return waitUntil(
        [&] {
            // advanced is what the clock has already been given: with 12 ms passed and 9 handed
            // on, it moves by 3.
            const qint64 due = real.elapsed() - advanced;
            if (due > 0) {
                clock.advance(int(due));
                advanced += due;
            }
            return pred();
        },
        timeoutMs);
}

void settleEvents()
{
    // Handling one event can post another, such as a layout that resizes children, so a single
    // round may not be enough.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

namespace {
qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the match cover the whole field name. A line like "VmRSS:   5120 kB" is cut
    // to "5120 kB", and its first word gives 5120.
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
} // namespace

qint64 currentRssBytes()
{
    return statusKb("VmRSS") * 1024;
}

qint64 peakRssBytes()
{
    return statusKb("VmHWM") * 1024;
}

void resetPeakRss()
{
    // "5" sets the peak back to the present size.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

QString testOutputDir()
{
    QString dir = qEnvironmentVariable("ZORVIK_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QStringLiteral(ZORVIK_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    return dir;
}

void swipe(QWidget *touched, QPoint from, QPoint delta, int steps)
{
    const QPoint startGlobal = touched->mapToGlobal(from);
    QTest::mousePress(touched, Qt::LeftButton, {}, from);
    // Multiplying before dividing keeps rounding from adding up: a delta of 25 in 10 steps stands
    // at 10 after step 4. The last step lands exactly on from + delta, where the release follows.
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(touched, touched->mapFromGlobal(startGlobal + delta * step / steps));
    QTest::mouseRelease(touched, Qt::LeftButton, {}, touched->mapFromGlobal(startGlobal + delta));
}

::testing::AssertionResult isDrawnInsideItsWindow(const QWidget *box, const QList<QWidget *> &buttons, int margin)
{
    if (!box || !box->isVisible())
        return ::testing::AssertionFailure() << "nothing in view";
    const QWidget *window = box->window();
    const QRect frame(box->mapTo(window, QPoint()), box->size());
    // With a margin of 10 in a 320x480 window, the box must lie within x 10 to 309 and y 10 to
    // 469.
    if (!window->rect().adjusted(margin, margin, -margin, -margin).contains(frame))
        return ::testing::AssertionFailure()
               << "box " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in a "
               << window->width() << "x" << window->height() << " window";
    // One pixel of slack, because the centre of an even width is rounded to a whole pixel.
    if (qAbs(frame.center().x() - window->rect().center().x()) > 1)
        return ::testing::AssertionFailure() << "box off the window's middle";
    for (int i = 0; i < buttons.size(); ++i) {
        const QWidget *button = buttons.at(i);
        if (!button || !button->isVisible() || !frame.contains(QRect(button->mapTo(window, QPoint()), button->size())))
            return ::testing::AssertionFailure() << "button " << i << " out of the box";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult isDrawnInsideItsWindow(const AlertView *alert)
{
    if (!alert || !alert->box())
        return ::testing::AssertionFailure() << "no alert";
    QList<QWidget *> buttons;
    // A null button stays in the list, so the check below reports it by its index.
    for (int i = 0; i < alert->buttonTitles().size(); ++i)
        buttons << alert->buttonAtIndex(i);
    const QWidget *box = alert->box();
    const ::testing::AssertionResult inside = isDrawnInsideItsWindow(box, buttons, AlertView::kMargin);
    if (!inside)
        return inside;
    const int centre = box->mapTo(box->window(), box->rect().center()).y();
    if (qAbs(centre - box->window()->rect().center().y()) > 1)
        return ::testing::AssertionFailure() << "box above or below the window's middle";
    return ::testing::AssertionSuccess();
}

bool answerAlert(QWidget *window, int tag, int buttonIndex)
{
    if (!waitUntil([&] { return AlertView::visibleAlertWithTag(tag); }))
        return false;
    AlertView *alert = AlertView::visibleAlertWithTag(tag);
    QPushButton *button = alert->buttonAtIndex(buttonIndex);
    // An alert with the right tag in another window is refused, not clicked.
    if (!button || alert->box()->window() != window)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool isLibraryMapped(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString path = QDir(testOutputDir()).filePath(name + QStringLiteral(".png"));
    // grab() paints the widget itself instead of copying the screen, so it works on the offscreen
    // platform too.
    widget->grab().save(path);
    return path;
}
