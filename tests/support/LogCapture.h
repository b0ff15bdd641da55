#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>

// Everything logged while it lives, from any thread, with the category and
// level of each line; lines still go on to the handler that was there before.
// Debug output of the "zorvik.*" categories is switched on for its lifetime so
// that a test can also check that a secret never reaches the debug lines.
class LogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    LogCapture()
    {
        QMutexLocker lock(&mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
        m_previousFilter = QLoggingCategory::installFilter(&LogCapture::filter);
    }
    ~LogCapture()
    {
        QLoggingCategory::installFilter(m_previousFilter);
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&mutex());
        current() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Line> lines() const
    {
        QMutexLocker lock(&mutex());
        return m_lines;
    }
    // The warnings of one category ("zorvik.camera"), in order.
    QStringList warnings(const char *category) const
    {
        QStringList out;
        for (const Line &line : lines()) {
            if (line.type == QtWarningMsg && line.category == category)
                out.append(line.text);
        }
        return out;
    }
    // The same, only those whose text contains every one of parts.
    QStringList warnings(const char *category, const QStringList &parts) const
    {
        QStringList out;
        for (const QString &text : warnings(category)) {
            if (std::all_of(parts.cbegin(), parts.cend(), [&text](const QString &part) { return text.contains(part); }))
                out.append(text);
        }
        return out;
    }
    // Every line of every level and category, one text.
    QString all() const
    {
        QStringList out;
        for (const Line &line : lines())
            out.append(QString::fromLatin1(line.category) + QLatin1String(": ") + line.text);
        return out.join(QLatin1Char('\n'));
    }

private:
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static LogCapture *&current()
    {
        static LogCapture *c = nullptr;
        return c;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&mutex());
            if (LogCapture *self = current()) {
                self->m_lines.append(Line{type, QByteArray(context.category ? context.category : ""), text});
                previous = self->m_previous;
            }
        }
        // Debug lines this capture switched on stay out of the test's output.
        if (previous && type != QtDebugMsg)
            previous(type, context, text);
    }
    static void filter(QLoggingCategory *category)
    {
        if (QByteArray(category->categoryName()).startsWith("zorvik."))
            category->setEnabled(QtDebugMsg, true);
    }

    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
    QLoggingCategory::CategoryFilter m_previousFilter = nullptr;
};
