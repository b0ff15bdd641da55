#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Response;
} // namespace httplib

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
    // How a body goes over the wire. The misbehaving ones send no length.
    enum class Delivery {
        Whole,    // with its Content-Length
        NoLength, // no length at all: the end of the connection ends it
        Endless,  // the body, then filler without end (cut after kEndlessCapBytes)
        Drip,     // the body and then filler, dripBytes every kDripIntervalMs, for ever
        // "Transfer-Encoding: chunked" with the body written as it stands: the
        // test writes the framing itself (a chunk size of "-1", one huge
        // chunk, a size line that never ends); then what `after` says.
        Framed,
        // The body and then filler, only as many bytes as the response's
        // valve has let through (the test opens it step by step).
        Metered,
    };
    static constexpr int kDripIntervalMs = 100;
    // What follows a Framed body.
    enum class After {
        Close,  // the connection ends
        Hold,   // nothing more, the connection held open until stop()
        Filler, // `filler` (or bytes that do not compress) repeated without end
    };
    // Lets a Metered reply's bytes through as the test allows them.
    class Valve
    {
    public:
        Valve() = default;
        Valve(const Valve &) = delete;
        Valve &operator=(const Valve &) = delete;
        ~Valve(); // ends the reply, and waits until no server thread is inside it
        void allow(qint64 bytes);
        qint64 sent() const;

    private:
        friend class LoopbackHttpServer;
        // How many of n bytes may go now; waits for more room; 0 once closed.
        qint64 take(qint64 n, const std::atomic<bool> &stopping);
        void wake();

        mutable std::mutex m_mutex;
        std::condition_variable m_changed;
        qint64 m_allowed = 0;
        qint64 m_sent = 0;
        bool m_closed = false;
        int m_inside = 0;
    };
    class Gate;
    // Where an endless body is cut all the same, so that a client that reads it
    // whole fails a test instead of the machine.
    static constexpr qint64 kEndlessCapBytes = 256 * 1024 * 1024;
    struct Response
    {
        int status = 200;
        QByteArray body;
        QString contentType = QStringLiteral("text/html");
        QString location; // a redirect's target
        Delivery delivery = Delivery::Whole;
        int dripBytes = 1;                            // Drip
        After after = After::Close;                   // Framed
        QByteArray filler;                            // Framed with After::Filler
        Valve *valve = nullptr;                       // Metered; lives until the server stops
        QList<QPair<QByteArray, QByteArray>> headers; // sent as they stand
        // Whole only: bytes sent after the body, past its Content-Length, once
        // `trailingGate` opens (a later packet): a second reply nobody asked
        // for, on a connection kept open for the next request.
        QByteArray trailing;
        Gate *trailingGate = nullptr; // lives until the server stops
    };
    using Handler = std::function<Response(const Request &request)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    // Connections stay open for further requests (see setKeepAlive()); by
    // default each answers one request.
    bool start();
    void stop();
    // Before start(): keep each connection for up to this many requests.
    void setKeepAlive(int requestsPerConnection) { m_keepAlive = requestsPerConnection; }
    // Replies whose `trailing` bytes have gone out.
    int trailingSent() const { return m_trailingSent; }
    quint16 port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:PORT"

    void setHandler(const QString &path, Handler handler);
    // Holds the replies of path until open() (or the gate's end): a page that
    // does not come in a test's time. Waiting handlers wake at once, no polling.
    // A held handler shares what it waits on with the gate, so it may still
    // come to wait, and goes on at once, after the gate itself has gone.
    class Gate
    {
    public:
        Gate();
        Gate(const Gate &) = delete;
        Gate &operator=(const Gate &) = delete;
        ~Gate(); // opens
        void open();

    private:
        friend class LoopbackHttpServer;
        struct State
        {
            std::mutex mutex;
            std::condition_variable changed;
            bool open = false;
            void wait();
        };
        std::shared_ptr<State> m_state;
    };
    void setHeldReply(const QString &path, Gate &gate, const Response &response);
    void setReply(const QString &path, const Response &response);
    // A picture as PNG under path.
    void setPng(const QString &path, int width, int height, unsigned rgb);

    QList<Request> requests() const;
    QList<Request> requests(const QString &path) const;
    void clearRequests();
    // Body bytes the server has handed to its sockets so far, for every reply.
    qint64 bytesSent() const { return m_bytesSent; }

private:
    void serve(httplib::Response &res, const Response &response);
    void serveFramed(httplib::Response &res, const Response &response, const std::string &noise);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    std::map<QString, Handler> m_handlers;
    QList<Request> m_requests;
    std::atomic<qint64> m_bytesSent{0};
    std::atomic<int> m_trailingSent{0};
    int m_keepAlive = 1;
    std::atomic<bool> m_stopping{false};
    std::mutex m_dripMutex; // with m_dripWake, lets stop() end a trickle's pause
    std::condition_variable m_dripWake;
    std::mutex m_valvesMutex;
    QList<Valve *> m_valves; // woken by stop()
};
