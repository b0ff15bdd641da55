#include "SimCamera.h"

#include <QBuffer>
#include <cmath>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {
QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
} // namespace

SimCamera::SimCamera(const QString &root, QObject *parent)
    : QObject(parent), m_root(QDir(root).absolutePath()), m_http(std::make_unique<HttpFileServer>(m_root))
{
    m_settings = {
        {"camera_clock", QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")},
        {"video_standard", "NTSC"},
        {"app_status", "idle"},
        {"video_resolution", "1920x1080 30P 16:9"},
        {"video_quality", "S.Fine"},
        {"photo_size", "16M (4608x3456 4:3)"},
        {"photo_quality", "S.Fine"},
        {"capture_mode", "precise quality"},
        {"precise_cont_time", "1.0 sec"},
        {"precise_selftime", "5s"},
        {"burst_capture_number", "7 p / s"},
        {"preview_status", "on"},
        {"sd_card_status", "insert"},
        {"wifi_ssid", "Q47_SIM"},
        {"serial_number", "Z47Q0000001"},
        {"sw_version", "Z47_1.0.9_20260101"},
        {"hw_version", "Z47_HW_1.0"},
    };
}

bool SimCamera::start()
{
    makeCard();
    script();
    return m_camera.start() && m_http->start();
}

void SimCamera::makeCard()
{
    const QString media = QDir(m_root).filePath(QStringLiteral("DCIM/100MEDIA"));
    QDir().mkpath(media);
    if (!QDir(media).entryList(QDir::Files).isEmpty())
        return;
    const QList<QColor> colours{QColor(206, 67, 49), QColor(40, 120, 200), QColor(60, 160, 90), QColor(230, 170, 40)};
    for (int i = 0; i < colours.size(); ++i) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(colours.at(i));
        QPainter p(&image);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 48));
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("IMG %1").arg(i + 1));
        p.end();
        image.save(QDir(media).filePath(QStringLiteral("YDXJ%1.jpg").arg(1000 + i, 4, 10, QLatin1Char('0'))), "JPG", 85);
    }
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return;
    for (int i = 0; i < 2; ++i) {
        const QString name = QStringLiteral("YDXJ%1.mp4").arg(2000 + i);
        QProcess::execute(ffmpeg, {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   QStringLiteral("testsrc=size=640x360:rate=25:duration=%1").arg(3 + i), "-c:v",
                                   "libx264", "-pix_fmt", "yuv420p", "-g", "25", QDir(media).filePath(name)});
        // The camera keeps a low-resolution "_thm" copy next to each video.
        QFile::copy(QDir(media).filePath(name),
                    QDir(media).filePath(QStringLiteral("YDXJ%1_thm.mp4").arg(2000 + i)));
    }
}

QJsonArray SimCamera::settingsList() const
{
    QJsonArray out;
    for (const auto &kv : m_settings)
        out.push_back(QJsonObject{{kv.first, kv.second}});
    return out;
}

QByteArray SimCamera::listing(const QString &cameraPath) const
{
    QString rel = cameraPath;
    if (rel.startsWith(QLatin1String("/tmp/fuse_d")))
        rel = rel.mid(11);
    const QDir dir(QDir::cleanPath(m_root + QLatin1Char('/') + rel));
    QJsonArray list;
    if (dir.absolutePath().startsWith(m_root)) {
        for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name)) {
            list.push_back(QJsonObject{
                {info.fileName(), QStringLiteral("%1 bytes|%2").arg(info.size()).arg(
                                      info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))}});
        }
    }
    return compact(QJsonObject{{"rval", 0}, {"msg_id", 1282}, {"listing", list}});
}

void SimCamera::script()
{
    m_camera.setResponder(3, [this](const QJsonObject &) {
        // The camera writes members in its own order; keep it.
        QByteArray out = "{\"rval\":0,\"msg_id\":3,\"param\":[";
        for (int i = 0; i < m_settings.size(); ++i) {
            if (i)
                out += ',';
            out += compact(QJsonObject{{m_settings.at(i).first, m_settings.at(i).second}});
        }
        out.append("]}");
        return out;
    });
    m_camera.setResponder(1, [this](const QJsonObject &c) {
        const QString type = c.value(QStringLiteral("type")).toString();
        for (const auto &kv : m_settings) {
            if (kv.first == type)
                return compact(QJsonObject{{"rval", 0}, {"msg_id", 1}, {"type", type}, {"param", kv.second}});
        }
        return compact(QJsonObject{{"rval", -9}, {"msg_id", 1}});
    });
    m_camera.setResponder(2, [this](const QJsonObject &c) {
        const QString type = c.value(QStringLiteral("type")).toString();
        for (auto &kv : m_settings) {
            if (kv.first == type)
                kv.second = c.value(QStringLiteral("param")).toVariant().toString();
        }
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 2}, {"type", type}});
    });
    m_camera.setResponder(1283, [this](const QJsonObject &c) {
        m_cwd = c.value(QStringLiteral("param")).toString();
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 1283}, {"pwd", m_cwd}});
    });
    m_camera.setResponder(1282, [this](const QJsonObject &c) {
        const QString param = c.value(QStringLiteral("param")).toString();
        return listing(param.startsWith(QLatin1Char('/')) ? param : m_cwd);
    });
    m_camera.setResponder(259, [this](const QJsonObject &) {
        // The viewfinder restarts: the camera says so with an event after its reply.
        QTimer::singleShot(200, this, [this] { m_camera.sendEvent(QStringLiteral("vf_start")); });
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 259}});
    });
    m_camera.setResponder(5, [](const QJsonObject &) {
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 5}, {"type", "total"}, {"param", 31166976}});
    });
    m_camera.setResponder(13, [](const QJsonObject &) {
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 13}, {"type", "battery"}, {"param", "85"}});
    });
    m_camera.setResponder(1025, [this](const QJsonObject &c) {
        // A picture request: a scaled-down photo ("thumb") or the first key
        // frame of a video as raw H.264 ("idr"), sent on the data socket
        // after the reply. Paths outside the card, or missing files, are refused.
        const QString local = localPath(c.value(QStringLiteral("param")).toString());
        if (local.isEmpty())
            return compact(QJsonObject{{"rval", -1}, {"msg_id", 1025}});
        const QString type = c.value(QStringLiteral("type")).toString();
        QByteArray bytes;
        if (type == QLatin1String("idr") && local.contains(QLatin1String("mp4"), Qt::CaseInsensitive)) {
            bytes = runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-i", local, "-frames:v", "1", "-c:v", "copy",
                                                       "-bsf:v", "h264_mp4toannexb", "-f", "h264", "-"});
        } else {
            QImage image(local);
            if (image.isNull()) {
                image = QImage(160, 90, QImage::Format_RGB32);
                image.fill(QColor(40, 40, 40));
            }
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.scaledToWidth(160).save(&buffer, "JPG", 80);
        }
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        QMetaObject::invokeMethod(this, [this, bytes] { m_camera.sendDataBytes(bytes, 4096, 2); }, Qt::QueuedConnection);
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 1025}, {"size", bytes.size()}, {"type", type}, {"md5sum", md5}});
    });
    m_camera.setResponder(1026, [this](const QJsonObject &c) {
        // Media information: the video's duration in whole seconds.
        const QString local = localPath(c.value(QStringLiteral("param")).toString());
        if (local.isEmpty())
            return compact(QJsonObject{{"rval", -1}, {"msg_id", 1026}});
        const QByteArray out = runTool(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration",
                                                                    "-of", "csv=p=0", local});
        const int duration = int(std::ceil(out.trimmed().toDouble()));
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 1026}, {"duration", duration}});
    });
}

QString SimCamera::localPath(const QString &cameraPath) const
{
    QString rel = cameraPath;
    if (rel.startsWith(QLatin1String("/tmp/fuse_d")))
        rel = rel.mid(11);
    const QString local = QDir::cleanPath(m_root + QLatin1Char('/') + rel);
    if (!local.startsWith(QDir::cleanPath(m_root) + QLatin1Char('/')) || !QFileInfo(local).isFile())
        return QString();
    return local;
}

QByteArray SimCamera::runTool(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QByteArray();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return QByteArray();
    }
    return process.readAllStandardOutput();
}
