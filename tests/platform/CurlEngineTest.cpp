// The HTTP engine under every request of the application (NetworkAccess and
// NetworkReply on libcurl): redirects under each policy, ranges, bodies as
// they came, a read-ahead that holds whatever the framing, and failures that
// say why in the log without the address's query.
#include "HttpFileServer.h"
#include "LoopbackHttpServer.h"
#include "NetworkAccess.h"
#include "NetworkReply.h"
#include "NetworkRequest.h"
#include "TestEnv.h"

#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The most curl hands over in one call (CURL_MAX_WRITE_SIZE).
constexpr qint64 kCurlMaxWrite = 16 * 1024;

struct Fetched
{
    bool finished = false;
    QByteArray body;
    int status = 0;
    NetworkReply::Error error = NetworkReply::Error::None;
    int errorCode = 0;
    QString errorString;
    QList<QUrl> redirects;
};

// Reads a reply as every reader does, as its bytes come.
void collect(NetworkReply *reply, Fetched *out)
{
    QObject::connect(reply, &NetworkReply::readyRead, reply, [reply, out] { out->body += reply->read(1 << 20); });
    QObject::connect(reply, &NetworkReply::redirected, reply, [out](const QUrl &target) { out->redirects << target; });
    QObject::connect(reply, &NetworkReply::finished, reply, [reply, out] {
        out->body += reply->read(1 << 20);
        out->finished = true;
        out->status = reply->statusCode();
        out->error = reply->error();
        out->errorCode = reply->errorCode();
        out->errorString = reply->errorString();
    });
}

NetworkRequest requestFor(const QString &url, NetworkRequest::RedirectPolicy policy)
{
    NetworkRequest request{QUrl(url)};
    request.setRedirectPolicy(policy);
    return request;
}

// Warnings of the network's category, while it lives.
class NetworkLog
{
public:
    NetworkLog()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&NetworkLog::handle);
    }
    ~NetworkLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current && type == QtWarningMsg && qstrcmp(context.category, "zorvik.network") == 0) {
            QMutexLocker lock(&s_current->m_mutex);
            s_current->m_lines << message;
        }
    }
    static inline NetworkLog *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Answers every request on loopback with the same bytes as they stand (a head
// httplib would never write), then closes the connection.
class RawReplyServer
{
public:
    explicit RawReplyServer(QByteArray reply) : m_reply(std::move(reply))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    m_request.clear();
                    socket->write(m_reply);
                    socket->disconnectFromHost();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    QByteArray m_reply;
    QByteArray m_request;
};

} // namespace

// Each policy as NetworkRequest defines it, hop by hop: followed only to web
// addresses, never from https down to http, and never more than the limit.
TEST(CurlEngine, RedirectsFollowTheRequestsPolicy)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    LoopbackHttpServer::Response ok;
    ok.body = "fine";
    server.setReply(QStringLiteral("/ok"), ok);
    const auto redirect = [](const QString &to) {
        LoopbackHttpServer::Response r;
        r.status = 302;
        r.location = to;
        r.body = "moved";
        return r;
    };
    server.setReply(QStringLiteral("/moved"), redirect(QStringLiteral("/ok")));
    server.setReply(QStringLiteral("/loop"), redirect(QStringLiteral("/loop")));
    server.setReply(QStringLiteral("/to-file"), redirect(QStringLiteral("file:///etc/passwd")));

    using Policy = NetworkRequest::RedirectPolicy;
    const struct
    {
        const char *what;
        const char *path;
        Policy policy;
        int status;
        QByteArray body;
        NetworkReply::Error error;
        int requests; // to the path asked for
    } rows[] = {
        {"followed", "/moved", Policy::NoLessSafe, 200, "fine", NetworkReply::Error::None, 1},
        {"manual: the redirect is the answer", "/moved", Policy::Manual, 302, "moved", NetworkReply::Error::None, 1},
        {"user verified, allowed", "/moved", Policy::UserVerified, 200, "fine", NetworkReply::Error::None, 1},
        {"a loop ends at the limit", "/loop", Policy::NoLessSafe, 0, "", NetworkReply::Error::Answer,
         NetworkRequest::kMaxRedirects + 1},
        {"never to a local file", "/to-file", Policy::NoLessSafe, 0, "", NetworkReply::Error::Answer, 1},
    };
    NetworkAccess access;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        server.clearRequests();
        const QString path = QString::fromLatin1(row.path);
        NetworkReply *reply = access.get(requestFor(server.baseUrl() + path, row.policy));
        Fetched fetched;
        collect(reply, &fetched);
        if (row.policy == Policy::UserVerified) {
            ASSERT_TRUE(waitUntil([&] { return !fetched.redirects.isEmpty() || fetched.finished; }, 20000));
            EXPECT_FALSE(fetched.finished) << "waits for the caller's word";
            EXPECT_EQ(fetched.redirects.value(0), QUrl(server.baseUrl() + QStringLiteral("/ok")));
            reply->redirectAllowed();
        }
        ASSERT_TRUE(waitUntil([&] { return fetched.finished; }, 20000));
        EXPECT_EQ(fetched.error, row.error) << fetched.errorString.toStdString();
        if (row.error == NetworkReply::Error::None) {
            EXPECT_EQ(fetched.status, row.status);
            EXPECT_EQ(fetched.body, row.body);
        }
        EXPECT_EQ(server.requests(path).size(), row.requests);
        reply->deleteLater();
    }
}

// A download's range is asked for as given, and the answer's head read as sent.
TEST(CurlEngine, RangeRequestsGetTheirPart)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QByteArray data(100000, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + i / 251);
    QFile file(root.filePath(QStringLiteral("A.MP4")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    HttpFileServer server(root.path());
    ASSERT_TRUE(server.start());

    NetworkAccess access;
    NetworkRequest request{QUrl(server.baseUrl() + QStringLiteral("/A.MP4"))};
    request.setRawHeader("Range", "bytes=1000-");
    NetworkReply *reply = access.get(request);
    Fetched fetched;
    collect(reply, &fetched);
    ASSERT_TRUE(waitUntil([&] { return fetched.finished; }, 20000));
    EXPECT_EQ(fetched.error, NetworkReply::Error::None) << fetched.errorString.toStdString();
    EXPECT_EQ(fetched.status, 206);
    EXPECT_EQ(reply->rawHeader("Content-Range"), QByteArray("bytes 1000-99999/100000"));
    EXPECT_EQ(reply->contentLength(), 99000);
    EXPECT_EQ(fetched.body, data.mid(1000));
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().constLast().range, QStringLiteral("bytes=1000-"));
    delete reply;
}

// A compressed body comes as it was sent, never inflated, whatever the request asked.
TEST(CurlEngine, BodiesAreNeverInflated)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    // A megabyte of zeros in about a kilobyte: the start of a bomb.
    const QByteArray deflated = qCompress(QByteArray(1 << 20, '\0'), 9).mid(4);
    LoopbackHttpServer::Response response;
    response.body = deflated;
    response.headers = {{"Content-Encoding", "deflate"}};
    server.setReply(QStringLiteral("/bomb"), response);

    NetworkAccess access;
    NetworkRequest request{QUrl(server.baseUrl() + QStringLiteral("/bomb"))};
    request.setRawHeader("Accept-Encoding", "deflate, gzip");
    NetworkReply *reply = access.get(request);
    Fetched fetched;
    collect(reply, &fetched);
    ASSERT_TRUE(waitUntil([&] { return fetched.finished; }, 20000));
    EXPECT_EQ(fetched.error, NetworkReply::Error::None) << fetched.errorString.toStdString();
    EXPECT_EQ(fetched.body, deflated);
    delete reply;
}

// One chunk that announces 2^63-1 bytes, read slowly: no more than the
// read-ahead (and one piece from curl) ever waits unread, however fast the
// peer sends.
TEST(CurlEngine, OneHugeChunkKeepsToTheReadAhead)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    LoopbackHttpServer::Response response;
    response.delivery = LoopbackHttpServer::Delivery::Framed;
    response.body = "7fffffffffffffff\r\n";
    response.after = LoopbackHttpServer::After::Filler;
    server.setReply(QStringLiteral("/huge"), response);

    constexpr qint64 kReadAhead = 64 * 1024;
    constexpr qint64 kReadEach = 4 * 1024;
    constexpr qint64 kEnough = 4 * 1024 * 1024;
    NetworkAccess access;
    NetworkReply *reply = access.get(NetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/huge"))));
    reply->setReadBufferSize(kReadAhead);
    qint64 read = 0;
    qint64 mostWaiting = 0;
    // A slow reader: one small piece a turn of the event loop.
    bool scheduled = false;
    std::function<void()> readSome = [&] {
        scheduled = false;
        mostWaiting = qMax(mostWaiting, reply->bytesAvailable());
        read += reply->read(kReadEach).size();
        if (reply->bytesAvailable() > 0 && read < kEnough) {
            scheduled = true;
            QMetaObject::invokeMethod(reply, readSome, Qt::QueuedConnection);
        }
    };
    QObject::connect(reply, &NetworkReply::readyRead, reply, [&] {
        if (!scheduled)
            readSome();
    });
    ASSERT_TRUE(waitUntil([&] { return read >= kEnough || reply->isFinished(); }, 60000));
    EXPECT_FALSE(reply->isFinished()) << reply->errorString().toStdString();
    EXPECT_LE(mostWaiting, kReadAhead + kCurlMaxWrite);
    delete reply;
}

// Refused, answered with an error status, cut short, or answered with a head
// curl cannot read: each says which (a broken head as the server's broken
// reply, whatever curl calls it), and the log names the address without its
// query (which may carry a key).
TEST(CurlEngine, FailuresSayWhyAndAreLoggedWithoutTheQuery)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    LoopbackHttpServer closed;
    ASSERT_TRUE(closed.start());
    const QString closedUrl = closed.baseUrl();
    closed.stop();
    RawReplyServer noStatusLine("garbage\r\n\r\n");
    RawReplyServer brokenStatus("HTTP/1.1 2x0 OK\r\nContent-Length: 2\r\n\r\nok");
    RawReplyServer longHeadLine("HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(150 * 1024, 'a') +
                                "\r\nContent-Length: 2\r\n\r\nok");

    const struct
    {
        const char *what;
        QString url;
        NetworkReply::Error error;
        int code;
    } rows[] = {
        {"refused", closedUrl + QStringLiteral("/feed?token=s3cret"), NetworkReply::Error::Connection, 7},
        {"not found", server.baseUrl() + QStringLiteral("/missing?token=s3cret"), NetworkReply::Error::Answer, 404},
        {"no status line", noStatusLine.baseUrl() + QStringLiteral("/fw.bin?token=s3cret"), NetworkReply::Error::Answer,
         1},
        {"a broken status line", brokenStatus.baseUrl() + QStringLiteral("/fw.bin?token=s3cret"),
         NetworkReply::Error::Answer, 1},
        {"a head line over 100 KB", longHeadLine.baseUrl() + QStringLiteral("/fw.bin?token=s3cret"),
         NetworkReply::Error::Answer, 27},
    };
    NetworkAccess access;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        NetworkLog log;
        NetworkReply *reply = access.get(NetworkRequest(QUrl(row.url)));
        Fetched fetched;
        collect(reply, &fetched);
        ASSERT_TRUE(waitUntil([&] { return fetched.finished; }, 20000));
        EXPECT_EQ(fetched.error, row.error);
        EXPECT_EQ(fetched.errorCode, row.code);
        EXPECT_FALSE(fetched.errorString.isEmpty());
        EXPECT_EQ(fetched.errorString.startsWith(QLatin1String("the server's reply was broken")),
                  row.code == 1 || row.code == 27)
            << fetched.errorString.toStdString();
        const QString address = QUrl(row.url).toString(QUrl::RemoveQuery);
        const QStringList lines = log.lines();
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.first().contains(address)) << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains(fetched.errorString)) << lines.first().toStdString();
        EXPECT_FALSE(lines.first().contains(QLatin1String("s3cret"))) << lines.first().toStdString();
        delete reply;
    }
}

// A body sink takes every byte as curl hands it over, in order, and nothing
// waits to be read; one that says no ends the reply without a log line of
// the network's (its owner says why).
TEST(CurlEngine, ABodySinkTakesTheBytesAsTheyComeAndMayEndTheReply)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QByteArray data(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 131) >> 7);
    QFile file(root.filePath(QStringLiteral("big.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    HttpFileServer server(root.path());
    ASSERT_TRUE(server.start());

    for (const qint64 stopAfter : {qint64(-1), qint64(1024 * 1024)}) {
        SCOPED_TRACE(stopAfter < 0 ? "takes all" : "says no after 1 MB");
        NetworkLog log;
        NetworkAccess access;
        NetworkReply *reply = access.get(NetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/big.bin"))));
        QByteArray taken;
        qint64 mostWaiting = 0;
        QObject::connect(reply, &NetworkReply::metaDataChanged, reply, [&] {
            reply->setBodySink([&](const char *bytes, qint64 size) {
                if (stopAfter >= 0 && taken.size() >= stopAfter)
                    return false;
                taken.append(bytes, size);
                return true;
            });
        });
        QObject::connect(reply, &NetworkReply::readyRead, reply,
                         [&] { mostWaiting = qMax(mostWaiting, reply->bytesAvailable()); });
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 20000));
        EXPECT_EQ(mostWaiting, 0);
        if (stopAfter < 0) {
            EXPECT_EQ(reply->error(), NetworkReply::Error::None) << reply->errorString().toStdString();
            EXPECT_TRUE(taken == data);
        } else {
            EXPECT_EQ(reply->error(), NetworkReply::Error::Answer);
            EXPECT_TRUE(data.startsWith(taken));
            EXPECT_GE(taken.size(), stopAfter);
            EXPECT_LT(taken.size(), data.size());
        }
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
        delete reply;
    }
}

// Idle connections can be dropped with a transfer still running: it ends
// well, and the next request is answered on a new connection.
TEST(CurlEngine, ClearingTheConnectionCacheSparesRunningTransfers)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    LoopbackHttpServer::Gate gate;
    LoopbackHttpServer::Response held;
    held.body = "held";
    server.setHeldReply(QStringLiteral("/held"), gate, held);
    LoopbackHttpServer::Response ok;
    ok.body = "fine";
    server.setReply(QStringLiteral("/ok"), ok);

    NetworkAccess access;
    NetworkReply *first = access.get(NetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/held"))));
    Fetched firstFetched;
    collect(first, &firstFetched);
    ASSERT_TRUE(waitUntil([&] { return !server.requests(QStringLiteral("/held")).isEmpty(); }, 20000));
    access.clearConnectionCache();
    NetworkReply *second = access.get(NetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/ok"))));
    Fetched secondFetched;
    collect(second, &secondFetched);
    ASSERT_TRUE(waitUntil([&] { return secondFetched.finished; }, 20000));
    EXPECT_EQ(secondFetched.body, QByteArray("fine"));
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return firstFetched.finished; }, 20000));
    EXPECT_EQ(firstFetched.error, NetworkReply::Error::None) << firstFetched.errorString.toStdString();
    EXPECT_EQ(firstFetched.body, QByteArray("held"));
    delete first;
    delete second;
}
