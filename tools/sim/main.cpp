#include "RtspTestServer.h"
#include "SimCamera.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <memory>

// zorvik-sim: a simulated camera and maker's server on 127.0.0.1 for the running
// application. Writes the environment that points zorvik at it to --env-file.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorvik-sim"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"card", "Folder of the simulated memory card.", "dir", QDir::temp().filePath("zorvik-sim-card")});
    parser.addOption({"env-file", "Write the environment for zorvik here.", "file"});
    parser.process(app);

    SimCamera sim(parser.value("card"));
    if (!sim.start()) {
        QTextStream(stderr) << "zorvik-sim: could not listen on 127.0.0.1\n";
        return 1;
    }
    // The camera's live picture, where scripts/run points ZORVIK_LIVE_URL.
    RtspTestServer::Options live;
    live.port = 8554;
    live.width = 640;
    live.height = 360;
    live.framesPerSecond = 25;
    live.pattern = QStringLiteral("smpte");
    live.horizontalSpeed = 2;
    auto liveServer = std::make_unique<RtspTestServer>(live);
    if (!liveServer->start()) {
        // 8554 taken (another simulator?): any free port; the env file tells zorvik which.
        live.port = 0;
        liveServer = std::make_unique<RtspTestServer>(live);
        if (!liveServer->start())
            QTextStream(stderr) << "zorvik-sim: no live picture: " << liveServer->errorString() << "\n";
    }

    // The maker's server: minimal JSON answers; later screens add theirs.
    sim.http().setRoute("/index/allData",
                        QJsonDocument(QJsonObject{{"code", 20000}, {"data", QJsonObject{}}}).toJson());

    const QString env = QStringLiteral("export ZORVIK_CAMERA_HOST=127.0.0.1\n"
                                       "export ZORVIK_COMMAND_PORT=%1\n"
                                       "export ZORVIK_DATA_PORT=%2\n"
                                       "export ZORVIK_CAMERA_HTTP=%3\n"
                                       "export ZORVIK_SERVER_URL=%3\n"
                                       "export ZORVIK_LIVE_URL=%4\n")
                            .arg(sim.camera().commandPort())
                            .arg(sim.camera().dataPort())
                            .arg(sim.http().baseUrl())
                            .arg(liveServer->url());
    QTextStream(stdout) << env;
    if (parser.isSet("env-file")) {
        QFile file(parser.value("env-file"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(env.toUtf8());
    }
    return app.exec();
}
