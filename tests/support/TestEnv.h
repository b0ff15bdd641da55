#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

class AlertView;
class QWidget;

// Spins the event loop until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);
class ManualClock;
// The same while the application's clock moves on with the time that really
// passes, never faster: its timers (a start poll, a low-speed watch) fire as
// they would, while a peer in another thread or process still answers in time.
bool waitUntilInRealTime(ManualClock &clock, const std::function<bool()> &pred, int timeoutMs = 5000);
// Delivers what is queued now (posted calls, layouts, deferred deletes) without
// waiting for anything: before a screenshot or after a synchronous step.
void settleEvents();

// The folder where tests leave pictures of screens for people to look at.
QString testOutputDir();
// Saves a grab() of widget as <name>.png under testOutputDir(); returns the path.
QString saveScreenshot(QWidget *widget, const QString &name);

// A finger's drag on the view the user touches, in steps: press at from,
// moves, release at from + delta. The touched view may move with the content
// under the finger, so each step is aimed at the screen point the finger is at.
void swipe(QWidget *touched, QPoint from, QPoint delta, int steps = 10);

// Whether box is drawn as on the phone: inside its window less margin on every
// side, centred across it, and every button inside the box.
::testing::AssertionResult isDrawnInsideItsWindow(const QWidget *box, const QList<QWidget *> &buttons, int margin);
// The same for the open alert, which is centred up and down too.
::testing::AssertionResult isDrawnInsideItsWindow(const AlertView *alert);

// Waits for the open alert with the tag in window and presses its button as
// the user would; false when none comes or it has no such button.
bool answerAlert(QWidget *window, int tag, int buttonIndex);

// The process's resident size now, and its peak since the last resetPeakRss()
// (bytes; Linux). A test measures growth as peak minus the size at its start.
qint64 currentRssBytes();
qint64 peakRssBytes();
void resetPeakRss();

// Whether a shared library whose file name contains name is mapped into this process.
bool isLibraryMapped(const char *name);

// Sets an environment variable for a scope, then puts back what was there.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QString &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Each test runs with a fresh ZORVIK_HOME (set by the test main's listener);
// this returns it.
QString testHome();

// Sample camera file names carry the simulated camera's own prefix (the one
// zorvik-sim names its card's files with): cameraFileName(7, ".MP4") is
// "ZRVK0007.MP4".
inline const QString kCameraFilePrefix = QStringLiteral("ZRVK");
inline QString cameraFileName(int number, const QString &suffix, int digits = 4)
{
    return kCameraFilePrefix + QString::number(number).rightJustified(digits, QLatin1Char('0')) + suffix;
}

#include <QByteArray>
#include <QStringList>
#include <ostream>

// Readable values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << b.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
