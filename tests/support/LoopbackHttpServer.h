#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

// An HTTP server on 127.0.0.1 whose paths answer through handlers the test
// sets: the community server's API, an authorisation service and the like.
// Every request is recorded with its raw query as it came over the wire.
// Handlers run on the server's thread.
class LoopbackHttpServer
{
public:
    struct Request
    {
        QString method;
        QString path;
        QString rawQuery;              // exactly as sent, still percent-encoded
        QMap<QString, QString> params; // decoded
    };
    struct Response
    {
        int status = 200;
        QByteArray body;
        QString contentType = QStringLiteral("text/html");
        QString location; // a redirect's target
    };
    using Handler = std::function<Response(const Request &request)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    bool start();
    void stop();
    quint16 port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:PORT"

    void setHandler(const QString &path, Handler handler);
    // Holds the replies of path until open() (or the gate's end): a page that
    // does not come in a test's time. Waiting handlers wake at once, no polling.
    class Gate
    {
    public:
        Gate() = default;
        Gate(const Gate &) = delete;
        Gate &operator=(const Gate &) = delete;
        ~Gate(); // opens, and waits until no server thread is inside wait()
        void open();
        void wait();

    private:
        std::mutex m_mutex;
        std::condition_variable m_changed;
        bool m_open = false;
        int m_waiting = 0;
    };
    void setHeldReply(const QString &path, Gate &gate, const Response &response);
    void setReply(const QString &path, const Response &response);
    // A picture as PNG under path.
    void setPng(const QString &path, int width, int height, unsigned rgb);

    QList<Request> requests() const;
    QList<Request> requests(const QString &path) const;
    void clearRequests();

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    std::map<QString, Handler> m_handlers;
    QList<Request> m_requests;
};
