// `cmake --install` into a temporary prefix: the program and its modules land
// where the program looks for them, and the installed program, started
// against a camera and a server on loopback, reaches both: it asks for the
// feed and keeps it, and a tap on the square's camera button connects to the
// camera. Started again, it opens the user guide (settings, then its row),
// and its web page module is loaded from the installed module folder (the
// program's debug line names the file). The taps come as a user's would,
// through Qt's VNC platform.
#include "AppNames.h"
#include "FakeCamera.h"
#include "JNFatherNavigationController.h"
#include "JNFeedCacheTool.h"
#include "JNFirstSquareJSON.h"
#include "JNSettingViewController.h"
#include "JNSquareController.h"
#include "LoopbackHttpServer.h"
#include "TestEnv.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A free port on loopback, for the installed program's VNC server.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// The smallest VNC client that taps: RFB 3.3 without a password (what Qt's
// VNC platform offers), then pointer events on the one window.
class VncFinger
{
public:
    bool connectTo(quint16 port, int timeoutMs)
    {
        // The program opens its port once its platform is up.
        const bool connected = waitUntil(
            [&] {
                m_socket.abort();
                m_socket.connectToHost(QHostAddress::LocalHost, port);
                return m_socket.waitForConnected(200);
            },
            timeoutMs);
        if (!connected)
            return false;
        const QByteArray version = read(12);
        if (!version.startsWith("RFB 003."))
            return false;
        m_socket.write("RFB 003.003\n");
        // Security "none", then a shared session, then the server's size and name.
        if (qFromBigEndian<quint32>(read(4).constData()) != 1)
            return false;
        m_socket.write(QByteArray(1, '\1'));
        const QByteArray init = read(24);
        if (init.size() != 24)
            return false;
        m_size = QSize(qFromBigEndian<quint16>(init.constData()), qFromBigEndian<quint16>(init.constData() + 2));
        read(qFromBigEndian<quint32>(init.constData() + 20));
        return m_socket.state() == QAbstractSocket::ConnectedState;
    }
    QSize screenSize() const { return m_size; }

    void tap(const QPoint &at)
    {
        pointer(at, 0);
        pointer(at, 1);
        pointer(at, 0);
        m_socket.waitForBytesWritten(1000);
    }

private:
    QByteArray read(qint64 count)
    {
        QByteArray bytes;
        while (bytes.size() < count && (m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(10000)))
            bytes += m_socket.read(count - bytes.size());
        return bytes;
    }
    void pointer(const QPoint &at, quint8 buttons)
    {
        char event[6] = {5, char(buttons), 0, 0, 0, 0};
        qToBigEndian<quint16>(quint16(at.x()), event + 2);
        qToBigEndian<quint16>(quint16(at.y()), event + 4);
        m_socket.write(event, sizeof event);
    }

    QTcpSocket m_socket;
    QSize m_size;
};

// Where the square's camera button is in the application's window.
QPoint cameraButtonInWindow(QSize *windowSize)
{
    // This square asks no server of the test's for its feed.
    ScopedEnv nowhere("ZORVIK_SERVER_URL", QStringLiteral("http://127.0.0.1:9"));
    Window window;
    auto *square = new JNSquareController();
    window.setRootViewController(new JNFatherNavigationController(square));
    window.show();
    settleEvents();
    *windowSize = window.size();
    return square->cameraButton()->mapTo(&window, square->cameraButton()->rect().center());
}

// Where the square's settings button, and then the user guide's row of the
// settings screen, are in the application's window.
void settingsPointsInWindow(QPoint *settingsButton, QPoint *guideRow)
{
    ScopedEnv nowhere("ZORVIK_SERVER_URL", QStringLiteral("http://127.0.0.1:9"));
    Window window;
    auto *square = new JNSquareController();
    auto *navigation = new JNFatherNavigationController(square);
    window.setRootViewController(navigation);
    window.show();
    settleEvents();
    *settingsButton = square->settingsButton()->mapTo(&window, square->settingsButton()->rect().center());
    auto *settings = new JNSettingViewController();
    navigation->pushViewController(settings, false);
    settleEvents();
    QPushButton *row = settings->cellAt(2);
    *guideRow = row ? row->mapTo(&window, row->rect().center()) : QPoint();
}

// The installed program's standard error, as it comes.
struct ErrorLines
{
    explicit ErrorLines(QProcess &app)
    {
        QObject::connect(&app, &QProcess::readyReadStandardError, &app,
                         [this, &app] { text += QString::fromLocal8Bit(app.readAllStandardError()); });
    }
    QString text;
};

} // namespace

TEST(Install, TheInstalledProgramLoadsItsInstalledModulesAndReachesTheCameraAndTheFeed)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(ZORVIK_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(ZORVIK_BUILD_DIR),
                                                         QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(300000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().constData();

    const QDir root(prefix.path());
    const QString program = root.filePath(QStringLiteral(ZORVIK_INSTALL_BINDIR "/zorvik"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    // Every module of the build, in the folder the program looks in once
    // installed at the prefix it was configured for.
    const QString moduleFolder = QStringLiteral(ZORVIK_INSTALL_LIBDIR "/zorvik/plugins");
    EXPECT_EQ(QStringLiteral(ZORVIK_INSTALLED_MODULE_DIR),
              QDir::cleanPath(QStringLiteral(ZORVIK_INSTALL_PREFIX "/") + moduleFolder));
    QStringList modules = QStringLiteral(ZORVIK_MODULE_FILES).split(u',');
    modules.sort();
    ASSERT_FALSE(modules.isEmpty());
    EXPECT_EQ(QDir(root.filePath(moduleFolder)).entryList({"*.so"}, QDir::Files), modules);

    // A camera on its Wi-Fi network and the maker's server, on loopback.
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    const QByteArray feed = R"({"code":"20000","indexCarouselData":[],"typeInfoData":[{"typeId":1,"typeName":"Surf"}],)"
                            R"("picInfoData":[],"recommendData":[],"videoInfoData":[]})";
    LoopbackHttpServer::Response reply;
    reply.body = feed;
    server.setReply(JNFirstSquareJSON::feedPath(), reply);
    // A later launch: the square's first-use picture would take the first tap.
    UserDefaults::standard().setObjectForKey(true, DefaultsKey::SquareGuideShown);
    UserDefaults::standard().synchronize();

    QSize windowSize;
    const QPoint cameraButton = cameraButtonInWindow(&windowSize);
    const quint16 vncPort = freePort();
    ASSERT_NE(vncPort, 0);
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The installed program finds its modules by itself.
    env.remove(QStringLiteral("ZORVIK_PLUGIN_DIR"));
    env.insert(QStringLiteral("ZORVIK_HOME"), testHome());
    env.insert(QStringLiteral("ZORVIK_SERVER_URL"), server.baseUrl());
    env.insert(QStringLiteral("ZORVIK_CAMERA_HOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("ZORVIK_COMMAND_PORT"), QString::number(camera.commandPort()));
    env.insert(QStringLiteral("ZORVIK_DATA_PORT"), QString::number(camera.dataPort()));
    env.insert(QStringLiteral("ZORVIK_WIFI_SSID"), QStringLiteral("Q47_SIM"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("vnc:size=%1x%2:port=%3").arg(windowSize.width()).arg(windowSize.height()).arg(vncPort));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(program, {});
    ASSERT_TRUE(app.waitForStarted());
    struct Stop
    {
        QProcess &app;
        ~Stop()
        {
            if (app.state() != QProcess::NotRunning) {
                app.kill();
                app.waitForFinished();
            }
        }
    } stop{app};

    // The feed is asked for at launch.
    ASSERT_TRUE(waitUntil([&] { return !server.requests(JNFirstSquareJSON::feedPath()).isEmpty(); }, 60000));

    VncFinger finger;
    ASSERT_TRUE(finger.connectTo(vncPort, 30000));
    ASSERT_EQ(finger.screenSize(), windowSize) << "the window fills the screen, so its points are the screen's";
    finger.tap(cameraButton);
    // The connect screen opens the camera's session.
    EXPECT_TRUE(camera.waitForCommandConnection(30000));
    EXPECT_TRUE(camera.waitForCommand(257, 30000)) << "session start";

    // A clean end: the program keeps the feed it was sent.
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    QEventLoop loop;
    std::optional<QVariantMap> cached;
    JNFeedCacheTool::getCache(&loop, [&](const std::optional<QVariantMap> &answer) {
        cached = answer;
        loop.quit();
    });
    loop.exec();
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->value(QStringLiteral("typeInfoData")).toList().size(), 1);

    // Started again: the user guide's web page needs a module, and the one
    // loaded is the installed file. The module folder is given as the
    // program's environment allows: the program itself looks in the folder
    // of the prefix it was configured for, checked above.
    QPoint settingsButton;
    QPoint guideRow;
    settingsPointsInWindow(&settingsButton, &guideRow);
    ASSERT_FALSE(guideRow.isNull());
    const QString installedModules = QDir::cleanPath(root.filePath(moduleFolder));
    env.insert(QStringLiteral("ZORVIK_PLUGIN_DIR"), installedModules);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zorvik.modules.debug=true\nzorvik.app.debug=true"));
    const qsizetype feedAsked = server.requests(JNFirstSquareJSON::feedPath()).size();
    QProcess again;
    again.setProcessEnvironment(env);
    ErrorLines errors(again);
    again.start(program, {});
    ASSERT_TRUE(again.waitForStarted());
    Stop stopAgain{again};
    VncFinger second;
    ASSERT_TRUE(second.connectTo(vncPort, 30000));
    // The square is up once it asks for the feed.
    ASSERT_TRUE(waitUntil([&] { return server.requests(JNFirstSquareJSON::feedPath()).size() > feedAsked; }, 60000));
    second.tap(settingsButton);
    ASSERT_TRUE(
        waitUntil([&] { return errors.text.contains(QLatin1String("showing JNSettingViewController")); }, 30000))
        << errors.text.toStdString();
    second.tap(guideRow);
    const QString loaded = QStringLiteral("loaded ") + installedModules + QLatin1Char('/');
    ASSERT_TRUE(waitUntil([&] { return errors.text.contains(loaded); }, 60000)) << errors.text.toStdString();
    EXPECT_TRUE(errors.text.contains(loaded + QStringLiteral("libzorvik_webengine.so"))) << errors.text.toStdString();
    EXPECT_FALSE(errors.text.contains(QLatin1String("not loaded"))) << errors.text.toStdString();
}
