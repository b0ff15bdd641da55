#pragma once

#include <QFile>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// One HTTP GET streamed into a file. With an offset above 0 it asks for
// "Range: bytes=N-" and appends; it accepts 206 only when Content-Range starts at
// N, and on a plain 200 starts the file again from 0. Callbacks run on the
// thread the transfer lives on (the main thread). pause() stops it without
// running any callback and keeps the bytes written so far.
class HVHttpTransfer : public QObject
{
    Q_OBJECT
public:
    HVHttpTransfer(QNetworkAccessManager *network, const QUrl &url, const QString &filePath, qint64 offset,
                   QObject *parent = nullptr);
    ~HVHttpTransfer() override;

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void start();
    void pause();

    QUrl url() const { return m_url; }
    qint64 offset() const { return m_offset; }
    bool isRunning() const { return m_running; }

    // Builds the request for the address and the offset the file ends at; when
    // unset every request asks for "Range: bytes=N-", N = 0 included.
    std::function<QNetworkRequest(const QUrl &, qint64)> requestFor;
    // (bytes of this chunk, bytes read in this transfer, length announced for this
    // transfer or -1 when the reply gave none)
    std::function<void(qint64, qint64, qint64)> onProgress;
    // The server ignored the range: the file was emptied and counts from 0.
    std::function<void()> onRestartFromZero;
    std::function<void()> onSuccess;
    std::function<void(const QString &)> onFailure;

private:
    void onReadyRead();
    void onFinished();
    bool checkReply();
    bool writeAvailable();
    void fail(const QString &error);
    void stop();

    QNetworkAccessManager *m_network;
    QUrl m_url;
    QFile m_file;
    qint64 m_offset;
    qint64 m_read = 0;
    qint64 m_announced = -1;
    int m_timeoutMs = 30000;
    bool m_checked = false;
    bool m_running = false;
    QPointer<QNetworkReply> m_reply;
};
