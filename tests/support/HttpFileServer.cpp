/*
 * Runs an httplib server on a thread of its own and answers GET requests through one handler
 * installed by start(). That handler logs the request, then tries redirects, route handlers and
 * fixed routes, and at last a file below m_root, with its own handling of Range. The routes and
 * the request log are shared with the test's thread under m_mutex; the switches for delays and
 * misbehaviour are atomics, so they can change while the server runs. The handlers capture this,
 * so stop() has to join the thread before the object goes.
 */
#include "HttpFileServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <httplib.h>

#include <chrono>

// The absolute path has no "." or ".." left in it, which the prefix check on requested files
// depends on.
HttpFileServer::HttpFileServer(const QString &root) : m_root(QDir(root).absolutePath()) {}

HttpFileServer::~HttpFileServer()
{
    stop();
}

QString HttpFileServer::baseUrl() const
{
    // The port is known only after start() has succeeded; before that it is 0.
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void HttpFileServer::setRoute(const QString &path, const QByteArray &body, const QString &contentType)
{
    QMutexLocker lock(&m_mutex);
    // The key is the path without its query, and a second call for the same path replaces the
    // first answer.
    m_routes[path.toStdString()] = {body.toStdString(), contentType.toStdString()};
}

void HttpFileServer::setRedirect(const QString &path, const QString &location, int status)
{
    QMutexLocker lock(&m_mutex);
    m_redirects[path.toStdString()] = {location.toStdString(), status};
}

void HttpFileServer::setRouteHandler(const QString &path, RouteHandler handler)
{
    QMutexLocker lock(&m_mutex);
    m_handlers[path.toStdString()] = std::move(handler);
}

QList<HttpFileServer::Request> HttpFileServer::requests() const
{
    // Returns a copy, so the caller can walk it while further requests arrive.
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int HttpFileServer::requestCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_requests.size());
}

bool HttpFileServer::start(quint16 fixedPort)
{
    m_server = std::make_unique<httplib::Server>();
    m_server->Get(R"(/.*)", [this](const httplib::Request &req, httplib::Response &res) {
        const QString path = QString::fromStdString(req.path);
        const QString range = QString::fromStdString(req.get_header_value("Range"));
        // This handler answers ranges itself; left in place, httplib would cut the
        // range a second time out of the part already chosen and add its own
        // Content-Range header. The request object is not const inside httplib.
        const_cast<httplib::Request &>(req).ranges.clear();
        // Filled under the lock but called after it is released, so a handler may itself call
        // requests() or setRoute() without a deadlock.
        RouteHandler handler;
        Request request;
        {
            QMutexLocker lock(&m_mutex);
            QMap<QString, QString> query;
            // When a parameter is repeated, the map keeps the last one inserted.
            for (const auto &param : req.params)
                query.insert(QString::fromStdString(param.first), QString::fromStdString(param.second));
            request.path = path;
            request.range = range;
            request.target = QString::fromStdString(req.target);
            request.query = query;
            request.version = QString::fromStdString(req.version);
            for (const auto &header : req.headers)
                request.headers.insert(QString::fromStdString(header.first), QString::fromStdString(header.second));
            // Logged before any answer is chosen, so redirected and failing requests count too.
            m_requests.push_back(request);
            const auto found = m_handlers.find(req.path);
            if (found != m_handlers.end())
                handler = found->second;
            const auto redirect = m_redirects.find(req.path);
            // A redirect wins over a handler or a fixed body set for the same path.
            if (redirect != m_redirects.end()) {
                res.set_redirect(redirect->second.first, redirect->second.second);
                return;
            }
            const auto route = m_routes.find(req.path);
            // A handler in turn wins over a fixed body.
            if (!handler && route != m_routes.end()) {
                res.set_content(route->second.first, route->second.second.c_str());
                return;
            }
        }
        if (handler) {
            const RouteReply reply = handler(request);
            res.status = reply.status;
            res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
            return;
        }
        // The delay and the error status apply to file requests only; the routes above have
        // already returned.
        if (m_delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs.load()));
        if (m_errorStatus > 0) {
            res.status = m_errorStatus;
            res.set_content("error", "text/plain");
            return;
        }
        // Resolve inside the root only.
        const QString local = QDir::cleanPath(m_root + QLatin1Char('/') + path);
        // The slash after the root matters: without it, root /srv/a would also admit /srv/ab/x. A
        // path whose ".." steps lead out of the root fails here and gets 404, as does a folder.
        if (!local.startsWith(m_root + QLatin1Char('/')) || !QFileInfo(local).isFile()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        const qint64 size = QFileInfo(local).size();
        qint64 from = 0;
        qint64 to = size - 1;
        bool partial = false;
        if (!m_ignoreRange && range.startsWith(QLatin1String("bytes="))) {
            const QStringList parts = range.mid(6).split(QLatin1Char('-'));
            bool ok = false;
            // "bytes=100-199" splits into 100 and 199. The suffix form "bytes=-500" has an empty
            // first part, which is no number, so the whole file goes out with 200.
            const qint64 start = parts.value(0).toLongLong(&ok);
            if (ok) {
                // A start at or past the end cannot be met; for an empty file that includes
                // "bytes=0-".
                if (start >= size) {
                    res.status = 416;
                    res.set_header("Content-Range", "bytes */" + std::to_string(size));
                    return;
                }
                from = start;
                bool okEnd = false;
                const qint64 end = parts.value(1).toLongLong(&okEnd);
                // A missing end, or one outside the file, leaves the last byte as the end:
                // "bytes=200-" of 1000 bytes covers 200 to 999, so length is 800.
                if (okEnd && end >= from && end < size)
                    to = end;
                partial = true;
            }
        }
        // Both ends are inclusive, hence the - 1: a start of 100 with a short range of 10 ends at
        // 109.
        if (partial && m_shortRange > 0)
            to = qMin(to, from + m_shortRange.load() - 1);
        const qint64 length = to - from + 1;
        res.status = partial ? 206 : 200;
        if (partial)
            res.set_header("Content-Range",
                           "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(size));
        res.set_header("Accept-Ranges", "bytes");
        const std::string file = local.toStdString();
        // Runs after this handler has returned, so it holds copies of the file name and the range.
        // The offset counts from the start of the chosen part, not of the file, and returning
        // false breaks the transfer off.
        auto provider = [this, file, from, length](size_t offset, size_t, httplib::DataSink &sink) {
            QFile f(QString::fromStdString(file));
            if (!f.open(QIODevice::ReadOnly) || !f.seek(from + qint64(offset)))
                return false;
            const qint64 throttle = m_throttle.load();
            // A twentieth of the rate goes out per 50 ms: 100000 bytes per second become pieces of
            // 5000. The minimum of 1 keeps very low rates moving.
            const qint64 chunk = throttle > 0 ? qMax<qint64>(1, throttle / 20) : 64 * 1024;
            const QByteArray bytes = f.read(qMin<qint64>(chunk, length - qint64(offset)));
            if (bytes.isEmpty())
                return false;
            if (throttle > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return sink.write(bytes.constData(), size_t(bytes.size()));
        };
        // Extra bytes need a chunked body, since a declared length would cut them off; this switch
        // also wins over m_omitLength.
        if (m_extraBytes > 0) {
            const qint64 extra = m_extraBytes.load();
            m_extraSent = 0;
            res.set_chunked_content_provider(
                "application/octet-stream", [this, provider, length, extra](size_t offset, httplib::DataSink &sink) {
                    if (qint64(offset) < length)
                        return provider(offset, 0, sink);
                    const qint64 sent = qint64(offset) - length;
                    // The offset runs on past the file: with 1000 bytes and 100 extra, filler
                    // starts at 1000 and the body ends at 1100.
                    if (sent >= extra) {
                        sink.done();
                        return true;
                    }
                    // Filler goes out in pieces of up to 64 KiB: 100000 extra bytes make one of
                    // 65536 and one of 34464.
                    const std::string filler(size_t(qMin<qint64>(64 * 1024, extra - sent)), 'X');
                    m_extraSent = sent + qint64(filler.size());
                    return sink.write(filler.data(), filler.size());
                });
        } else if (m_omitLength) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [provider, length](size_t offset, httplib::DataSink &sink) {
                                                 // Without a length, done() is what marks the end of
                                                 // the body.
                                                 if (qint64(offset) >= length) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 return provider(offset, 0, sink);
                                             });
        } else {
            res.set_content_provider(size_t(length), "application/octet-stream", provider);
        }
    });
    int port = fixedPort;
    if (fixedPort == 0)
        port = m_server->bind_to_any_port("127.0.0.1");
    else if (!m_server->bind_to_port("127.0.0.1", fixedPort))
        port = 0;
    // A failed bind ends here before any thread exists.
    if (port <= 0)
        return false;
    m_port = quint16(port);
    // The port is already bound, so m_port is valid before the thread starts to listen.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Wait until the server accepts.
    for (int i = 0; i < 200 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The wait lasts about a second at most, 200 times 5 ms. After a false from here the thread
    // may still exist, and stop() joins it.
    return m_server->is_running();
}

void HttpFileServer::stop()
{
    // Stopping makes listen_after_bind return, so the join can finish; only then may the server be
    // destroyed, as the thread uses it until that point. A second call finds nothing to do.
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}
