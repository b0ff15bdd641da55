#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <chrono>

// For the start-up benchmark only, and only when ZORVIK_FIRST_PAINT_FILE is
// set: once the first window has been painted (its children included), the
// steady clock's time in nanoseconds is written to that file and the
// application quits. The benchmark's reference program uses the same probe.
class FirstPaintProbe : public QObject
{
public:
    static void installIfAsked(QCoreApplication &app)
    {
        const QString path = qEnvironmentVariable("ZORVIK_FIRST_PAINT_FILE");
        if (!path.isEmpty())
            app.installEventFilter(new FirstPaintProbe(path, &app));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            m_seen = true;
            // A zero timer runs once this paint pass has been flushed.
            QTimer::singleShot(0, this, [this] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                QFile file(m_path);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    file.write(QByteArray::number(qint64(std::chrono::nanoseconds(now).count())));
                file.close();
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    FirstPaintProbe(const QString &path, QObject *parent) : QObject(parent), m_path(path) {}

    QString m_path;
    bool m_seen = false;
};
