#pragma once

#include <QObject>
#include <QString>

// One download task (the fields the album move and the clean-up touch).
// Status: 0 downloading, 1 in the album, 2 waiting, 4 stopped, 5 failed,
// 6 downloaded and being saved.
class HVDownTask : public QObject
{
    Q_OBJECT
public:
    enum Status : qint64 { Downloading = 0, InAlbum = 1, Waiting = 2, Stopped = 4, Failed = 5, Saving = 6 };

    explicit HVDownTask(const QString &name = QString(), QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    qint64 status() const { return m_status; }
    void setStatus(qint64 status) { m_status = status; }

private:
    QString m_name;
    qint64 m_status = Waiting;
};
