// What every request of the application says, and the most a reply's head may
// be, now that libcurl sends and reads them.
#include "HttpFileServer.h"
#include "LoopbackHttpServer.h"
#include "NetworkAccess.h"
#include "NetworkReply.h"
#include "NetworkRequest.h"
#include "TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Answer
{
    bool finished = false;
    int status = 0;
    NetworkReply::Error error = NetworkReply::Error::None;
    QString errorString;
};

Answer fetch(NetworkAccess &access, const QString &url)
{
    std::unique_ptr<NetworkReply> reply(access.get(NetworkRequest(QUrl(url))));
    Answer answer;
    QObject::connect(reply.get(), &NetworkReply::readyRead, reply.get(), [&] { reply->read(1 << 20); });
    QObject::connect(reply.get(), &NetworkReply::finished, reply.get(), [&] {
        answer.finished = true;
        answer.status = reply->statusCode();
        answer.error = reply->error();
        answer.errorString = reply->errorString();
    });
    EXPECT_TRUE(waitUntil([&] { return answer.finished; }, 20000));
    return answer;
}

} // namespace

// HTTP/1.1, curl's "Accept: */*" where the caller names no type, no
// Accept-Language, the body asked for as it stands, the usual agent name.
TEST(CurlRequestHead, RequestsSayWhatCurlSays)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    HttpFileServer server(root.path());
    server.setRoute(QStringLiteral("/plain"), "ok", QStringLiteral("text/plain"));
    ASSERT_TRUE(server.start());
    NetworkAccess access;
    const Answer answer = fetch(access, server.baseUrl() + QStringLiteral("/plain"));
    ASSERT_EQ(answer.status, 200) << answer.errorString.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    const HttpFileServer::Request request = server.requests().first();
    EXPECT_EQ(request.version, QStringLiteral("HTTP/1.1"));
    EXPECT_EQ(request.headers.value(QStringLiteral("Accept")), QStringLiteral("*/*"));
    EXPECT_FALSE(request.headers.contains(QStringLiteral("Accept-Language")));
    EXPECT_EQ(request.headers.value(QStringLiteral("Accept-Encoding")), QStringLiteral("identity"));
    EXPECT_EQ(request.headers.value(QStringLiteral("User-Agent")), QStringLiteral("Mozilla/5.0"));
}

// A reply's head is read up to 256 KB: more is refused, less is read whole.
TEST(CurlRequestHead, ReplyHeadsAreBoundedAt256KB)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    // Lines of 60 KB: curl itself takes no single line over 100 KB.
    const QByteArray line(60 * 1024, 'a');
    const struct
    {
        const char *path;
        int lines;
        bool read;
    } rows[] = {{"/head-180kb", 3, true}, {"/head-300kb", 5, false}};
    NetworkAccess access;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        LoopbackHttpServer::Response response;
        response.body = "ok";
        for (int i = 0; i < row.lines; ++i)
            response.headers << qMakePair(QByteArray("X-Filler-") + QByteArray::number(i), line);
        server.setReply(QString::fromLatin1(row.path), response);
        const Answer answer = fetch(access, server.baseUrl() + QString::fromLatin1(row.path));
        if (row.read) {
            EXPECT_EQ(answer.error, NetworkReply::Error::None) << answer.errorString.toStdString();
            EXPECT_EQ(answer.status, 200);
        } else {
            EXPECT_NE(answer.error, NetworkReply::Error::None);
            EXPECT_TRUE(answer.errorString.contains(QStringLiteral("reply head larger than 262144 bytes")))
                << answer.errorString.toStdString();
        }
    }
}
