#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTemporaryDir>
#include <functional>

// Spins the event loop until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);
// Delivers what is queued now (posted calls, layouts, deferred deletes) without
// waiting for anything: before a screenshot or after a synchronous step.
void settleEvents();

// The folder where tests leave pictures of screens for people to look at.
QString testOutputDir();
// Saves a grab() of widget as <name>.png under testOutputDir(); returns the path.
QString saveScreenshot(class QWidget *widget, const QString &name);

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
