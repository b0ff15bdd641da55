#include "Fonts.h"
#include "RtspTestServer.h"
#include "SimCamera.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>
#include <memory>

namespace {
// A port option: 0 means any free port; absent gives fallback. False for a bad value.
bool readPort(const QCommandLineParser &parser, const QString &name, quint16 fallback, quint16 *port)
{
    *port = fallback;
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const uint value = parser.value(name).toUInt(&ok);
    if (!ok || value > 65535) {
        QTextStream(stderr) << "zorvik-sim: --" << name << " wants a port number (0 for any), not "
                            << parser.value(name) << "\n";
        return false;
    }
    *port = quint16(value);
    return true;
}
} // namespace

// zorvik-sim: a simulated camera and maker's server on 127.0.0.1 for the running
// application. Writes the environment that points zorvik at it to --env-file.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The pictures it makes carry text in the program's own face.
    Fonts::install();
    QCoreApplication::setApplicationName(QStringLiteral("zorvik-sim"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"card",
                      "Folder of the simulated memory card: the simulator's only state (photos and videos it "
                      "makes or records). Default: <temp>/zorvik-sim-card.",
                      "dir", QDir::temp().filePath("zorvik-sim-card")});
    parser.addOption({"env-file", "Write the environment for zorvik here.", "file"});
    parser.addOption({"command-port", "Camera command port (default: any free port; 0 for any).", "port"});
    parser.addOption({"data-port", "Camera data port (default: any free port; 0 for any).", "port"});
    parser.addOption(
        {"http-port", "Camera files and maker's server over HTTP (default: any free port; 0 for any).", "port"});
    parser.addOption({"rtsp-port", "Live picture over RTSP (default: 8554, else any free port; 0 for any).", "port"});
    parser.process(app);

    quint16 commandPort = 0, dataPort = 0, httpPort = 0, rtspPort = 0;
    if (!readPort(parser, "command-port", 0, &commandPort) || !readPort(parser, "data-port", 0, &dataPort) ||
        !readPort(parser, "http-port", 0, &httpPort) || !readPort(parser, "rtsp-port", 8554, &rtspPort))
        return 2;
    const bool rtspChosen = parser.isSet("rtsp-port");

    SimCamera sim(parser.value("card"));
    sim.setPorts(commandPort, dataPort, httpPort);
    if (!sim.start()) {
        QTextStream(stderr) << "zorvik-sim: could not listen on 127.0.0.1 (a chosen port may be taken)\n";
        return 1;
    }
    // The camera's live picture, where scripts/run points ZORVIK_LIVE_URL.
    RtspTestServer::Options live;
    live.port = rtspPort;
    live.width = 640;
    live.height = 360;
    live.framesPerSecond = 25;
    live.pattern = QStringLiteral("smpte");
    live.horizontalSpeed = 2;
    auto liveServer = std::make_unique<RtspTestServer>(live);
    const bool liveUp = liveServer->start();
    if (!liveUp && rtspChosen) {
        QTextStream(stderr) << "zorvik-sim: no live picture on port " << rtspPort << ": " << liveServer->errorString()
                            << "\n";
        return 1;
    }
    if (!liveUp) {
        // 8554 taken (another simulator?): any free port; the env file tells zorvik which.
        live.port = 0;
        liveServer = std::make_unique<RtspTestServer>(live);
        if (!liveServer->start())
            QTextStream(stderr) << "zorvik-sim: no live picture: " << liveServer->errorString() << "\n";
    }

    const QString env = QStringLiteral("export ZORVIK_CAMERA_HOST=127.0.0.1\n"
                                       "export ZORVIK_COMMAND_PORT=%1\n"
                                       "export ZORVIK_DATA_PORT=%2\n"
                                       "export ZORVIK_CAMERA_HTTP=%3\n"
                                       "export ZORVIK_SERVER_URL=%3\n"
                                       "export ZORVIK_LIVE_URL=%4\n"
                                       // The phone is on the camera's Wi-Fi network.
                                       "export ZORVIK_WIFI_SSID=%5\n"
                                       "export ZORVIK_WIFI_BSSID=%6\n")
                            .arg(sim.camera().commandPort())
                            .arg(sim.camera().dataPort())
                            .arg(sim.http().baseUrl())
                            .arg(liveServer->url())
                            .arg(sim.wifiSsid(), QStringLiteral("4:e6:76:0:0:1"));
    QTextStream(stdout) << env;
    if (parser.isSet("env-file")) {
        // Whole or not at all: a shell waiting for the file to fill reads it
        // the moment it is there.
        QSaveFile file(parser.value("env-file"));
        if (!file.open(QIODevice::WriteOnly) || file.write(env.toUtf8()) != env.toUtf8().size() || !file.commit()) {
            QTextStream(stderr) << "zorvik-sim: could not write " << parser.value("env-file") << ": "
                                << file.errorString() << "\n";
            return 1;
        }
    }
    return app.exec();
}
