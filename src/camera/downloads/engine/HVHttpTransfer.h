#pragma once

#include "Clock.h"
#include "Logging.h"
#include "LowSpeedRule.h"
#include "NetworkRequest.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class NetworkAccess;
class NetworkReply;

// One HTTP GET streamed into a file. With an offset above 0 it asks for
// "Range: bytes=N-" and appends; it accepts 206 only when Content-Range starts at
// N, and on a plain 200 starts the file again from 0. It succeeds only when the
// file holds exactly the total the server announced (or the expected total the
// caller knows); anything else fails and keeps the bytes for a resume. Callbacks
// run on the thread the transfer lives on (the main thread). pause() stops it
// without running any callback and keeps the bytes written so far.
//
// Every address, the camera's plain http:// among them, goes through the
// NetworkAccess: once the head is accepted, the body goes from curl's
// callback straight into the file, without a copy or a turn of its own.
class HVHttpTransfer : public QObject
{
    Q_OBJECT
public:
    // Where a redirect may lead: a camera file stays on the camera's host; other
    // downloads follow only HTTPS (plain HTTP only on the loopback host).
    // SameHost: camera files stay on the camera. HttpsOnly: online videos follow
    // https, and plain http only on this machine. SecureOnly: firmware follows
    // https targets alone.
    enum class Redirects { SameHost, HttpsOnly, SecureOnly };

    static constexpr int kMaxRedirects = 5;
    HVHttpTransfer(NetworkAccess *network, const QUrl &url, const QString &filePath, qint64 offset,
                   QObject *parent = nullptr);
    ~HVHttpTransfer() override;

    // Inactivity time-out: no byte for this long fails the transfer.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // The category a failure is logged in: downloads, or the firmware's own.
    void setLogCategory(const QLoggingCategory &(*category)()) { m_logCategory = category; }
    void setRedirects(Redirects policy) { m_redirects = policy; }
    // The whole file's size when known beforehand (the camera's listing); used
    // when the server announces none.
    void setExpectedTotal(qint64 bytes) { m_expectedTotal = bytes; }
    // The largest the whole file may be, whatever the server announces or
    // sends (0: no bound beyond the announced size): past it the transfer fails.
    void setMaxTotal(qint64 bytes) { m_maxTotal = bytes; }
    void start();
    void pause();

    QUrl url() const { return m_url; }
    qint64 offset() const { return m_offset; }
    bool isRunning() const { return m_running; }
    // After a failure: whether the bytes written are good to resume from (an
    // early end, a stall) or not (the server refused the request or the range).
    bool failureKeepsFile() const { return m_failureKeepsFile; }

    // True when a redirect from `from` to `to` is allowed under policy.
    static bool redirectAllowed(Redirects policy, const QUrl &from, const QUrl &to);

    // Builds the request for the address and the offset the file ends at; when
    // unset every request asks for "Range: bytes=N-", N = 0 included.
    std::function<NetworkRequest(const QUrl &, qint64)> requestFor;
    // (bytes of this chunk, bytes read in this transfer, length announced for this
    // transfer or -1 when the reply gave none)
    std::function<void(qint64, qint64, qint64)> onProgress;
    // The server ignored the range: the file was emptied and counts from 0.
    std::function<void()> onRestartFromZero;
    std::function<void()> onSuccess;
    std::function<void(const QString &)> onFailure;

private:
    // What a response said before its body.
    struct Head
    {
        int status = 0;
        QByteArray contentRange;
        qint64 contentLength = -1;
    };
    // What the body sink decided inside curl's callback, acted on at the
    // reply's next signal (the sink may not touch the reply).
    enum class Verdict { None, Whole, TooLarge, WriteFailed };

    void startReply(const NetworkRequest &request);
    void onHead();
    void onReadyRead();
    void onFinished();
    void onRedirected(const QUrl &target);
    bool takeBody(const char *data, qint64 size);
    bool writeAll(const char *data, qint64 size);
    void reportProgress();
    bool actOnVerdict();

    bool checkHead(const Head &head);
    void finishIfComplete();
    void complete();
    void fail(const QString &error, bool keepsFile = true);
    void stop();

    NetworkAccess *m_network;
    QUrl m_url;
    QUrl m_currentUrl;
    QFile m_file;
    qint64 m_offset;
    qint64 m_read = 0;
    qint64 m_told = 0; // bytes already reported through onProgress
    qint64 m_announced = -1;
    qint64 m_total = -1; // the whole file's size this transfer must end at
    qint64 m_expectedTotal = -1;
    qint64 m_maxTotal = 0;
    int m_timeoutMs = 30000;
    int m_redirectCount = 0;
    Redirects m_redirects = Redirects::SameHost;
    bool m_checked = false;
    bool m_running = false;
    Verdict m_verdict = Verdict::None;
    QString m_writeError;
    const QLoggingCategory &(*m_logCategory)() = lcDownloads;
    bool m_failureKeepsFile = true;
    QPointer<NetworkReply> m_reply;
    ClockTimer m_idleTimer;
    // A trickle holds the only transfer slot: it is given up, the bytes stay.
    LowSpeedRule m_speed;
};
