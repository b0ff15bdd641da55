// The application's TCP lives in a module loaded at the first connection.
// Without it (a broken install) every connection fails the way an unreachable
// network does, and nothing crashes or waits; HTTP (on libcurl) needs no module.
#include "AsyncSocket.h"
#include "HttpJsonClient.h"
#include "NetworkAccess.h"
#include "NetworkBackend.h"
#include "NetworkReply.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
constexpr const char *kChildFlag = "ZORVIK_NETWORK_MODULE_CHILD";
} // namespace

// Runs in a process of its own (below): a process loads the module once.
TEST(NetworkWithoutModuleChild, RequestsAndConnectionsFailCleanly)
{
    if (!qEnvironmentVariableIsSet(kChildFlag))
        GTEST_SKIP() << "runs only as the child of NetworkModule.WithoutItRequestsAndConnectionsFailCleanly";
    ASSERT_EQ(NetworkBackend::shared(), nullptr);

    bool answered = false;
    HttpJsonClient::Reply reply;
    HttpJsonClient::get(QUrl(QStringLiteral("http://127.0.0.1:9/feed")), {}, {}, nullptr,
                        [&](const HttpJsonClient::Reply &r) {
                            answered = true;
                            reply = r;
                        });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.status, 0);
    EXPECT_FALSE(reply.error.isEmpty());

    NetworkAccess access;
    NetworkReply *raw = access.get(NetworkRequest(QUrl(QStringLiteral("https://127.0.0.1:9/a.bin"))));
    bool finished = false;
    QObject::connect(raw, &NetworkReply::finished, [&] { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(raw->error(), NetworkReply::Error::Connection);
    EXPECT_EQ(raw->bytesAvailable(), 0);
    EXPECT_TRUE(raw->read(1024).isEmpty());

    AsyncSocket socket;
    QString why;
    EXPECT_FALSE(socket.connectToHostOnPortWithTimeout(QStringLiteral("127.0.0.1"), 9, 1, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(socket.isDisconnected());
}

TEST(NetworkModule, WithoutItRequestsAndConnectionsFailCleanly)
{
    QTemporaryDir empty;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));
    env.insert(QStringLiteral("ZORVIK_PLUGIN_DIR"), empty.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=NetworkWithoutModuleChild.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}
