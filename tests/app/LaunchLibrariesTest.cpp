// What the application loads before its first window is painted: the live
// picture's, the web pages', the movies', Bluetooth's, the login's and the
// keyring's libraries open on first use, so a start that shows the square
// loads none of them. Qt Network, SQLite and HTTP's libcurl (with the Kerberos
// libraries it is built with) are linked as plain dependencies.
#include "PluginModules.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The shared objects the dynamic loader opened in a run of the application
// that quits after its first paint ("file=libfoo.so.1 [0];  needed by …" or
// "… dynamically loaded by …" lines of LD_DEBUG=files).
struct Launch
{
    bool painted = false;
    QStringList loaded;
};

Launch launchToFirstPaint()
{
    QTemporaryDir home;
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZORVIK_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZORVIK_HOME"), home.path());
    env.insert(QStringLiteral("ZORVIK_SERVER_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(ZORVIK_APP_PATH), {});
    Launch launch;
    if (!app.waitForFinished(120000)) {
        app.kill();
        app.waitForFinished();
        return launch;
    }
    launch.painted = app.readAllStandardOutput().contains("first paint");
    static const QRegularExpression file(QStringLiteral(R"(file=(\S+) \[)"));
    for (const QString &line : QString::fromLocal8Bit(app.readAllStandardError()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = file.match(line);
        if (match.hasMatch())
            launch.loaded << match.captured(1);
    }
    launch.loaded.removeDuplicates();
    return launch;
}

TEST(LaunchLibraries, FirstPaintLoadsNoLibraryOfAFeatureNotOnScreen)
{
    const Launch launch = launchToFirstPaint();
    ASSERT_TRUE(launch.painted);
    // The run did report what it loaded: Qt's widgets among them.
    ASSERT_FALSE(launch.loaded.filter(QStringLiteral("libQt6Widgets")).isEmpty())
        << launch.loaded.join(u' ').toStdString();
    for (const char *library : {"libavcodec", "libavformat", "libswscale", "libvlc", "libQt6WebEngine",
                                "libQt6Multimedia", "libQt6Bluetooth", "libQt6NetworkAuth", "libqt6keychain"}) {
        EXPECT_TRUE(launch.loaded.filter(QLatin1String(library)).isEmpty())
            << library << " loaded before the first paint";
    }
}

// The program looks for its modules beside itself and in the folder the
// install puts them in, never in a folder found by going up from wherever it
// was copied to; and never in the build folder, whose path another user may
// be able to write.
TEST(LaunchLibraries, TheProgramCarriesNoBuildFolderPath)
{
    {
        ScopedEnv unset("ZORVIK_PLUGIN_DIR", QString());
        const QDir program(QCoreApplication::applicationDirPath());
        EXPECT_EQ(PluginModules::folders(), (QStringList{program.filePath(QStringLiteral("plugins")),
                                                         QStringLiteral(ZORVIK_INSTALLED_MODULE_DIR)}));
        EXPECT_TRUE(QDir::isAbsolutePath(QStringLiteral(ZORVIK_INSTALLED_MODULE_DIR)));
    }
    // The test main points the tests at the build's module folder; the
    // program must not know it.
    const QByteArray buildFolder = qgetenv("ZORVIK_PLUGIN_DIR");
    ASSERT_TRUE(buildFolder.endsWith("/plugins")) << buildFolder.constData();
    QFile binary(QStringLiteral(ZORVIK_APP_PATH));
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    QByteArray tail;
    bool found = false;
    while (!found && !binary.atEnd()) {
        const QByteArray piece = tail + binary.read(16 * 1024 * 1024);
        found = piece.contains(buildFolder);
        tail = piece.right(buildFolder.size());
    }
    EXPECT_FALSE(found) << buildFolder.constData();
}

} // namespace
