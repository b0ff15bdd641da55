// The application itself started over a damaged feed cache or settings file:
// it paints its first window and ends normally, and so does its next start.
#include "FeedCacheDamage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct Start
{
    bool ended = false;
    int exitCode = -1;
    bool painted = false;
    QByteArray errors;
};

// One start that quits after its first paint, without a server.
Start startApplication(const QString &home)
{
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZORVIK_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZORVIK_HOME"), home);
    env.insert(QStringLiteral("ZORVIK_SERVER_URL"), QStringLiteral("http://127.0.0.1:9"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(ZORVIK_APP_PATH), {});
    Start start;
    start.ended = app.waitForFinished(120000);
    if (!start.ended) {
        app.kill();
        app.waitForFinished();
    }
    start.exitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    start.painted = app.readAllStandardOutput().contains("first paint");
    start.errors = app.readAllStandardError().right(2000);
    return start;
}

} // namespace

TEST(DamagedCacheLaunch, TheApplicationAndItsNextStartPaintAndEnd)
{
    // A row that overflowed the stack at every start, a row and a file that
    // blocked the cache's thread and with it the application's end.
    for (const char *name : {"EarlierRowNested200000Deep", "RowNamingAFifo", "FifoInItsPlace"}) {
        SCOPED_TRACE(name);
        const auto damage = std::find_if(cacheDamages().cbegin(), cacheDamages().cend(),
                                         [&](const CacheDamage &d) { return qstrcmp(d.name, name) == 0; });
        ASSERT_NE(damage, cacheDamages().cend());
        QTemporaryDir home;
        const QString path = QDir(home.path()).filePath(QStringLiteral("Documents/totalInfo.sqlite"));
        damage->make(path);
        for (int start = 1; start <= 2; ++start) {
            const Start run = startApplication(home.path());
            EXPECT_TRUE(run.ended && run.exitCode == 0 && run.painted)
                << "start " << start << ": " << run.errors.toStdString();
        }
        EXPECT_TRUE(isAsideOfKind(path + QStringLiteral(".damaged"), damage->aside));
    }
}

// A FIFO in place of a settings file blocked the start in open() before its
// first paint, at every start.
TEST(DamagedSettingsLaunch, AFifoInPlaceOfASettingsFileNeitherBlocksThisStartNorTheNext)
{
    for (const char *name : {"zorvik.ini", "userdefaults.ini"}) {
        SCOPED_TRACE(name);
        QTemporaryDir home;
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Config")));
        const QString path = QDir(home.path()).filePath(QStringLiteral("Config/") + QLatin1String(name));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        for (int start = 1; start <= 2; ++start) {
            const Start run = startApplication(home.path());
            EXPECT_TRUE(run.ended && run.exitCode == 0 && run.painted)
                << "start " << start << ": " << run.errors.toStdString();
        }
        EXPECT_TRUE(isAsideOfKind(path + QStringLiteral(".damaged"), CacheDamage::Aside::Fifo));
    }
}
