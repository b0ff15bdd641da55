// fontconfig starts on a thread of its own; what waits for that start runs
// there after it, and is over before the application object goes.
#include "FontconfigStart.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QProcess>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {
constexpr const char *kChildFlag = "ZORVIK_FONTCONFIG_START_CHILD";
} // namespace

// Runs in a process of its own (below): fontconfig starts once a process.
TEST(FontconfigStartChild, JobsFollowTheStartOnItsThread)
{
    if (!qEnvironmentVariableIsSet(kChildFlag))
        GTEST_SKIP()
            << "runs only as the child of FontconfigStart.JobsFollowTheStartOnItsThreadAndEndWithTheApplication";
    FontconfigStart::begin();
    std::thread::id first;
    std::thread::id second;
    std::atomic<bool> firstRan{false};
    std::atomic<bool> inOrder{false};
    std::atomic<bool> done{false};
    FontconfigStart::thenRun([&] {
        first = std::this_thread::get_id();
        firstRan = true;
    });
    FontconfigStart::thenRun([&] {
        second = std::this_thread::get_id();
        inOrder = firstRan.load();
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, std::this_thread::get_id());
    // Left running as the test ends: the process then takes the application
    // object down, which waits for it.
    FontconfigStart::thenRun([] { QFontDatabase::families(); });
}

TEST(FontconfigStart, JobsFollowTheStartOnItsThreadAndEndWithTheApplication)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildFlag), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FontconfigStartChild.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}
