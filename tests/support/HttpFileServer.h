#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

// An HTTP server on 127.0.0.1 serving a folder, the way the camera serves its
// "/tmp/fuse_d" tree: "GET /DCIM/100MEDIA/A.MP4" reads root/DCIM/100MEDIA/A.MP4.
// It honours "Range: bytes=N-" and "bytes=N-M" with 206 and Content-Range, and
// can throttle, delay, answer an error status or ignore Range.
class HttpFileServer
{
public:
    explicit HttpFileServer(const QString &root);
    ~HttpFileServer();

    // Listens on 127.0.0.1; port 0 picks a free port.
    bool start(quint16 fixedPort = 0);
    void stop();
    quint16 port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:PORT"

    void setThrottle(qint64 bytesPerSecond) { m_throttle = bytesPerSecond; }
    void setDelayMs(int ms) { m_delayMs = ms; }
    void setErrorStatus(int status) { m_errorStatus = status; } // 0: none
    void setIgnoreRange(bool ignore) { m_ignoreRange = ignore; }
    void setOmitContentLength(bool omit) { m_omitLength = omit; }
    // Misbehaviour: a 206 that covers only this many bytes of what was asked
    // (its Content-Range says so honestly); 0: none.
    void setShortRange(qint64 bytes) { m_shortRange = bytes; }
    // Misbehaviour: after the file's bytes, this many more in a body without a
    // length (chunked); 0: none.
    void setExtraBytes(qint64 bytes) { m_extraBytes = bytes; }
    qint64 extraBytesSent() const { return m_extraSent; }
    // Extra routes answering fixed bodies (the maker's API in tests).
    void setRoute(const QString &path, const QByteArray &body,
                  const QString &contentType = QStringLiteral("application/json"));

    // A route answering a redirect to location with status (301, 302, ...).
    void setRedirect(const QString &path, const QString &location, int status = 302);

    struct Request
    {
        QString path;
        QString range;
        QString target;                 // the request line's target as sent (path and encoded query)
        QMap<QString, QString> query;   // the decoded query parameters
        QString version;                // "HTTP/1.1"
        QMap<QString, QString> headers; // by their names as sent
    };
    QList<Request> requests() const;
    int requestCount() const;

    // A route whose answer depends on the request (paged lists by their query).
    struct RouteReply
    {
        int status = 200;
        QByteArray body;
        QString contentType = QStringLiteral("text/html");
    };
    using RouteHandler = std::function<RouteReply(const Request &request)>;
    void setRouteHandler(const QString &path, RouteHandler handler);

private:
    QString m_root;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<qint64> m_throttle{0};
    std::atomic<int> m_delayMs{0};
    std::atomic<int> m_errorStatus{0};
    std::atomic<bool> m_ignoreRange{false};
    std::atomic<bool> m_omitLength{false};
    std::atomic<qint64> m_shortRange{0};
    std::atomic<qint64> m_extraBytes{0};
    std::atomic<qint64> m_extraSent{0};
    mutable QMutex m_mutex;
    QList<Request> m_requests;
    std::map<std::string, std::pair<std::string, std::string>> m_routes;
    std::map<std::string, std::pair<std::string, int>> m_redirects;
    std::map<std::string, RouteHandler> m_handlers;
};
