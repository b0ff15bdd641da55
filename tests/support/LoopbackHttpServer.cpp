/*
 * Runs an httplib server on a thread of its own and answers each GET or POST through the handler
 * set for its path. setReply(), setHeldReply() and setPng() all end in setHandler(); the handler's
 * Response then goes to serve(), which picks how the body is written. Most of those ways install a
 * content provider, which httplib calls after the handler has returned, so the providers hold
 * copies of the body. stop() has to raise m_stopping first, then wake what sleeps on m_dripWake or
 * in a valve, and join the thread last.
 */
#include "LoopbackHttpServer.h"

#include "HttpJsonClient.h"

#include "NetworkAccess.h"
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {
// Answered by the server itself, never recorded: start() knows the loop runs.
constexpr const char *kReadyPath = "/.loopback-ready";
} // namespace

LoopbackHttpServer::LoopbackHttpServer() = default;

LoopbackHttpServer::~LoopbackHttpServer()
{
    // A std::thread that is still joinable when destroyed ends the program, so the thread is
    // joined here at the latest.
    stop();
}

QString LoopbackHttpServer::baseUrl() const
{
    // The port is 0 until start() has bound one, so the address is of use only after that.
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void LoopbackHttpServer::setHandler(const QString &path, Handler handler)
{
    QMutexLocker lock(&m_mutex);
    // A second call for the same path replaces the handler. A request already being answered goes
    // on with the copy it took.
    m_handlers[path] = std::move(handler);
}

LoopbackHttpServer::Gate::Gate() : m_state(std::make_shared<State>()) {}

LoopbackHttpServer::Gate::~Gate()
{
    open();
}

void LoopbackHttpServer::Gate::open()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Set under the mutex, so a waiter cannot find the gate closed and then miss the notification
    // before it sleeps. Nothing closes a gate again.
    m_state->open = true;
    m_state->changed.notify_all();
}

void LoopbackHttpServer::Gate::State::wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    // Returns at once when the gate is already open; the condition also guards against spurious
    // wake-ups.
    changed.wait(lock, [this] { return open; });
}

void LoopbackHttpServer::setHeldReply(const QString &path, Gate &gate, const Response &response)
{
    // The handler keeps the gate's state: a request that comes after the gate
    // has gone finds it open, not freed.
    setHandler(path, [state = gate.m_state, response](const Request &) {
        // Blocks the server thread that handles the request. stop() opens no gate, so a gate with
        // a request waiting on it has to open before the server can finish stopping.
        state->wait();
        return response;
    });
}

LoopbackHttpServer::Valve::~Valve()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
    // A woken take() still uses the mutex and the condition variable, so they must not go before
    // the last one has left. The wait releases the lock, which lets them leave.
    m_changed.wait(lock, [this] { return m_inside == 0; });
}

void LoopbackHttpServer::Valve::allow(qint64 bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The allowance adds up over the valve's life: allow(100) twice lets 200 bytes through in all,
    // however many had gone in between.
    m_allowed += bytes;
    m_changed.notify_all();
}

qint64 LoopbackHttpServer::Valve::sent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
}

qint64 LoopbackHttpServer::Valve::take(qint64 n, const std::atomic<bool> &stopping)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counted before the wait, so the destructor also waits for a thread that is asleep here.
    ++m_inside;
    m_changed.wait(lock, [&] { return m_closed || stopping || m_allowed > m_sent; });
    // With n = 65536, 1000 bytes allowed and 400 sent, 600 are granted; the caller comes back for
    // the rest.
    const qint64 granted = m_closed || stopping ? 0 : std::min(n, m_allowed - m_sent);
    // Counted when granted, before the caller writes: sent() tells what the valve let through.
    m_sent += granted;
    --m_inside;
    // Wakes the destructor, which may be waiting for m_inside to reach 0.
    m_changed.notify_all();
    return granted;
}

void LoopbackHttpServer::Valve::wake()
{
    // m_stopping is not guarded by this mutex. Taking the lock makes sure that a take() that read
    // the flag as false is already asleep when the notification comes, so it cannot miss it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changed.notify_all();
}

void LoopbackHttpServer::setReply(const QString &path, const Response &response)
{
    setHandler(path, [response](const Request &) { return response; });
}

void LoopbackHttpServer::setPng(const QString &path, int width, int height, unsigned rgb)
{
    // The colour with a lighter sun and a darker hill, so that it reads as a picture.
    QImage image(width, height, QImage::Format_RGB32);
    const QColor colour = QColor::fromRgb(rgb);
    image.fill(colour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour.lighter(160));
    // Sizes are fractions of the picture: at 640x360 the sun is centred on (448, 108) with a
    // radius of 54, and the hill's peak is at (256, 162).
    p.drawEllipse(QPointF(width * 0.7, height * 0.3), height * 0.15, height * 0.15);
    p.setBrush(colour.darker(150));
    p.drawPolygon(QPolygonF{QPointF(0, height), QPointF(width * 0.4, height * 0.45), QPointF(width, height)});
    // The painter has to let go of the image before it is encoded.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Response response;
    response.body = png;
    response.contentType = QStringLiteral("image/png");
    setReply(path, response);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests(const QString &path) const
{
    QList<Request> matching;
    // requests() takes m_mutex itself and returns a copy. Holding the lock here as well would
    // deadlock, as a QMutex is not recursive.
    for (const Request &r : requests()) {
        if (r.path == path)
            matching << r;
    }
    return matching;
}

void LoopbackHttpServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

void LoopbackHttpServer::serve(httplib::Response &res, const Response &response)
{
    const std::string type = response.contentType.toStdString();
    const std::string body = response.body.toStdString();
    if (response.delivery == Delivery::Whole && !response.trailing.isEmpty()) {
        // httplib frames the body by the length given; what the provider
        // writes beyond it goes out as it stands.
        const std::string trailing = response.trailing.toStdString();
        // The provider shares the gate's state, as a held reply does, and does not touch the Gate
        // object later.
        std::shared_ptr<Gate::State> gate = response.trailingGate ? response.trailingGate->m_state : nullptr;
        res.set_content_provider(body.size(), type,
                                 [this, body, trailing, gate](size_t offset, size_t, httplib::DataSink &sink) {
                                     // The first call writes the whole body, so a call at a later
                                     // offset has nothing to give and ends the reply.
                                     if (offset > 0 || !sink.write(body.data(), body.size()))
                                         return false;
                                     m_bytesSent += qint64(body.size());
                                     // By now the client has the complete reply by its
                                     // Content-Length; the wait makes the trailing bytes arrive
                                     // separately.
                                     if (gate)
                                         gate->wait();
                                     if (!sink.write(trailing.data(), trailing.size()))
                                         return false;
                                     // Counts replies, not bytes; the trailing bytes are not part
                                     // of bytesSent() either.
                                     ++m_trailingSent;
                                     return true;
                                 });
        return;
    }
    if (response.delivery == Delivery::Whole) {
        // Counted here because httplib writes a plain body by itself, without calling back.
        m_bytesSent += qint64(body.size());
        res.set_content(body, type.c_str());
        return;
    }
    if (response.delivery == Delivery::NoLength) {
        res.set_content_provider(type, [this, body](size_t offset, httplib::DataSink &sink) {
            // Also true at once for an empty body. Otherwise the body goes in pieces of up to 64
            // KiB: 100000 bytes as 65536 and then 34464.
            if (offset >= body.size()) {
                sink.done();
                return true;
            }
            const size_t n = std::min<size_t>(64 * 1024, body.size() - offset);
            m_bytesSent += qint64(n);
            return sink.write(body.data() + offset, n);
        });
        return;
    }
    const bool drip = response.delivery == Delivery::Drip;
    // Bytes that do not compress: what the server sends is what crosses the wire.
    std::string filler(64 * 1024, ' ');
    std::uint32_t x = 2463534242u;
    for (char &c : filler) {
        // Each step derives the next number from the last. The start must not be zero, which would
        // stay zero, and as it is fixed the filler is the same in each run.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    if (response.delivery == Delivery::Framed) {
        serveFramed(res, response, filler);
        return;
    }
    if (response.delivery == Delivery::Metered) {
        Valve *valve = response.valve;
        {
            std::lock_guard<std::mutex> lock(m_valvesMutex);
            // Several requests may share a valve, which is listed once. It stays listed after its
            // reply has ended, and stop() calls wake() on it, hence the rule that it outlives the
            // server's run.
            if (!m_valves.contains(valve))
                m_valves << valve;
        }
        res.set_content_provider(type, [this, body, filler, valve](size_t offset, httplib::DataSink &sink) {
            if (m_stopping || qint64(offset) >= kEndlessCapBytes)
                return false;
            const bool inBody = offset < body.size();
            const char *data = inBody ? body.data() + offset : filler.data();
            const size_t n = inBody ? std::min<size_t>(filler.size(), body.size() - offset) : filler.size();
            // May grant less than asked. With a body of 10 bytes and allow(4), the first call
            // sends 4 and the next starts at offset 4 and asks for 6.
            const qint64 granted = valve->take(qint64(n), m_stopping);
            if (granted <= 0 || !sink.write(data, size_t(granted)))
                return false;
            m_bytesSent += granted;
            return true;
        });
        return;
    }
    // A value of 0 or less counts as 1, so each pause is followed by some progress.
    const size_t dripBytes = size_t(std::max(1, response.dripBytes));
    // Ends only when the client goes (the write fails) or the server stops.
    res.set_chunked_content_provider(type, [this, body, filler, drip, dripBytes](size_t offset,
                                                                                 httplib::DataSink &sink) {
        if (m_stopping || qint64(offset) >= kEndlessCapBytes)
            return false;
        if (drip) {
            // A trickling peer: paced, but stop() wakes it at once.
            std::unique_lock<std::mutex> lock(m_dripMutex);
            // Normally ends by time-out, which gives the pace: one byte per 100 ms is about ten
            // bytes a second.
            m_dripWake.wait_for(lock, std::chrono::milliseconds(kDripIntervalMs), [this] { return m_stopping.load(); });
            if (m_stopping)
                return false;
        }
        const bool inBody = offset < body.size();
        const char *data = inBody ? body.data() + offset : filler.data();
        // A write never mixes body and filler. For Endless, a body of 70000 bytes goes as 65536
        // and 4464, and the filler starts with the write after.
        const size_t whole = inBody ? std::min<size_t>(filler.size(), body.size() - offset) : filler.size();
        const size_t n = drip ? std::min(dripBytes, whole) : whole;
        if (!sink.write(data, n))
            return false;
        m_bytesSent += qint64(n);
        return true;
    });
}

void LoopbackHttpServer::serveFramed(httplib::Response &res, const Response &response, const std::string &noise)
{
    // httplib writes a body without a length as it stands: the framing is ours.
    res.set_header("Transfer-Encoding", "chunked");
    const std::string body = response.body.toStdString();
    const After after = response.after;
    const std::string filler = response.filler.isEmpty() ? noise : response.filler.toStdString();
    res.set_content_provider(response.contentType.toStdString(),
                             [this, body, after, filler](size_t offset, httplib::DataSink &sink) {
                                 if (m_stopping)
                                     return false;
                                 if (offset < body.size()) {
                                     const size_t n = std::min<size_t>(64 * 1024, body.size() - offset);
                                     if (!sink.write(body.data() + offset, n))
                                         return false;
                                     m_bytesSent += qint64(n);
                                     return true;
                                 }
                                 if (after == After::Close) {
                                     sink.done();
                                     return true;
                                 }
                                 if (after == After::Hold) {
                                     std::unique_lock<std::mutex> lock(m_dripMutex);
                                     // Sleeps on the same condition as a drip, so the one
                                     // notification in stop() ends both.
                                     m_dripWake.wait(lock, [this] { return m_stopping.load(); });
                                     return false;
                                 }
                                 // The offset counts body and filler together, so the cap covers
                                 // the whole reply.
                                 if (qint64(offset) >= kEndlessCapBytes || !sink.write(filler.data(), filler.size()))
                                     return false;
                                 m_bytesSent += qint64(filler.size());
                                 return true;
                             });
}

bool LoopbackHttpServer::start()
{
    // Cleared so that a stopped server can be started again.
    m_stopping = false;
    m_server = std::make_unique<httplib::Server>();
    // One request per connection unless a test asks for more, so that stop()
    // never waits out a kept-alive one.
    m_server->set_keep_alive_max_count(size_t(std::max(1, m_keepAlive)));
    auto handle = [this](const httplib::Request &req, httplib::Response &res) {
        Request request;
        request.method = QString::fromStdString(req.method);
        request.path = QString::fromStdString(req.path);
        const std::string::size_type q = req.target.find('?');
        if (q != std::string::npos)
            request.rawQuery = QString::fromStdString(req.target.substr(q + 1));
        // insert() replaces, so of a repeated name only one value stays: "a=1&a=2" leaves a = 2.
        // rawQuery still shows both.
        for (const auto &[key, value] : req.params)
            request.params.insert(QString::fromStdString(key), QString::fromStdString(value));
        Handler handler;
        {
            QMutexLocker lock(&m_mutex);
            // Recorded before the lookup, so requests that end in a 404 are listed too.
            m_requests << request;
            const auto it = m_handlers.find(request.path);
            // Copied out so that the handler runs without the lock: it may block on a gate, or
            // call setHandler() or requests(), without stalling other threads or itself.
            if (it != m_handlers.end())
                handler = it->second;
        }
        if (!handler) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        const Response response = handler(request);
        res.status = response.status;
        if (!response.location.isEmpty())
            res.set_header("Location", response.location.toStdString());
        for (const QPair<QByteArray, QByteArray> &header : response.headers)
            res.set_header(header.first.toStdString(), header.second.toStdString());
        serve(res, response);
    };
    // httplib tries the patterns in the order they were added, so this must come before the
    // catch-all, which would record the probe.
    m_server->Get(kReadyPath, [](const httplib::Request &, httplib::Response &res) { res.status = 204; });
    m_server->Get(R"(/.*)", handle);
    m_server->Post(R"(/.*)", handle);
    // Binding before the thread starts makes the port known here and lets the probe connect even
    // if the loop is not yet accepting.
    const int port = m_server->bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return false;
    m_port = quint16(port);
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Wait until the accept loop runs, so that stop() always ends it: a reply
    // to this request can only come from that loop.
    httplib::Client probe("127.0.0.1", port);
    probe.set_connection_timeout(60);
    probe.set_read_timeout(60);
    probe.Get(kReadyPath);
    return m_server->is_running();
}

void LoopbackHttpServer::stop()
{
    // The application's idle connections would keep a server thread waiting
    // for a request until its read time-out: close them first.
    HttpJsonClient::manager()->clearConnectionCache();
    {
        std::lock_guard<std::mutex> lock(m_dripMutex);
        // Set under m_dripMutex, so a provider cannot read the flag as false and then fall asleep
        // after the notification.
        m_stopping = true;
    }
    m_dripWake.notify_all();
    {
        std::lock_guard<std::mutex> lock(m_valvesMutex);
        for (Valve *valve : std::as_const(m_valves))
            valve->wake();
    }
    // Null when the server was never started or has already been stopped, so a further call does
    // no harm.
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    // Only after the join, as the thread runs inside this object.
    m_server.reset();
}
