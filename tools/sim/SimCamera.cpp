/*
 * Plays the part of a Wi-Fi camera: it answers numbered JSON commands through m_camera and serves
 * the same card folder, m_root, over HTTP. start() fills the card, registers a responder per
 * command number, opens the ports and then publishes the web routes. Responders share m_settings,
 * whose "app_status" entry decides whether recording and photo commands are accepted. A responder
 * returns its reply at once and leaves slower results to timers, which change the card and then
 * send an event. Paths starting with "/tmp/fuse_d" are the camera's names for files under m_root.
 */
#include "SimCamera.h"

#include "Fonts.h"
#include "SimCommunityFeed.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTime>
#include <QTimer>
#include <cmath>

namespace {
// QJsonObject keeps its keys sorted, so "msg_id" is written before "rval" whatever order the
// initialiser uses. A reply whose members need a fixed order has to be put together by hand, as
// command 3 does.
QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
} // namespace

// The root is made absolute because later checks compare path prefixes with it. m_http is built
// from m_root, so m_root has to be declared before it in the class.
SimCamera::SimCamera(const QString &root, QObject *parent)
    : QObject(parent), m_root(QDir(root).absolutePath()), m_http(std::make_unique<HttpFileServer>(m_root))
{
    // A list of pairs rather than a map, so that command 3 can report the settings in this order.
    // The clock is read once here and does not tick; it changes when a client sets it.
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
        {"system_mode", "record"},
        {"piv_enable", "on"},
        {"dual_stream_status", "on"},
    };
}

// Order matters: the card and the responders are ready before the first client can connect, and
// the web routes come after the HTTP server is up because their contents use its base URL. A port
// that cannot be opened ends the start with false.
bool SimCamera::start()
{
    makeCard();
    script();
    scriptSettingsScreens();
    scriptFileDelete();
    scriptFileBrowser();
    firmwareScript();
    if (!m_camera.start(m_commandPort, m_dataPort) || !m_http->start(m_httpPort))
        return false;
    serveFirmware();
    serveCommunityFeed();
    serveCommunityLists();
    serveHelpPages();
    return true;
}

// start() reads these numbers when it opens the sockets, so set them before calling it.
void SimCamera::setPorts(quint16 commandPort, quint16 dataPort, quint16 httpPort)
{
    m_commandPort = commandPort;
    m_dataPort = dataPort;
    m_httpPort = httpPort;
}

void SimCamera::makeCard()
{
    const QString media = QDir(m_root).filePath(QStringLiteral("DCIM/100MEDIA"));
    QDir().mkpath(media);
    // A card that already holds any media file is left as it is, so pictures and deletions from an
    // earlier run survive a restart.
    if (!QDir(media).entryList(QDir::Files).isEmpty())
        return;
    const QList<QColor> colours{QColor(206, 67, 49), QColor(40, 120, 200), QColor(60, 160, 90), QColor(230, 170, 40)};
    for (int i = 0; i < colours.size(); ++i) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(colours.at(i));
        QPainter p(&image);
        p.setPen(Qt::white);
        p.setFont(Fonts::face(Fonts::Face::System, 64));
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("IMG %1").arg(i + 1));
        // The painter must let go of the image before the image is saved.
        p.end();
        // Number ranges keep the kinds apart: prepared photos count from 1000, prepared videos
        // from 2000, and captures made while running from above 3000.
        image.save(QDir(media).filePath(mediaName(1000 + i, QStringLiteral(".jpg"))), "JPG", 85);
    }
    // Without ffmpeg the card simply has photos and no videos.
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return;
    // Makes clips of 3 and 4 seconds. At 25 frames a second, "-g 25" gives a key frame at least
    // every second, and each "_thm" file is a plain copy of its video under a second name.
    for (int i = 0; i < 2; ++i) {
        const QString name = mediaName(2000 + i, QStringLiteral(".mp4"));
        QProcess::execute(ffmpeg, {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   QStringLiteral("testsrc=size=640x360:rate=25:duration=%1").arg(3 + i), "-c:v",
                                   "libx264", "-pix_fmt", "yuv420p", "-g", "25", QDir(media).filePath(name)});
        // The camera keeps a low-resolution "_thm" copy next to each video.
        QFile::copy(QDir(media).filePath(name), QDir(media).filePath(mediaName(2000 + i, QStringLiteral("_thm.mp4"))));
    }
}

// Pads the number with zeros to four digits, so 7 becomes "0007". A longer number is kept whole,
// not cut.
QString SimCamera::mediaName(int number, const QString &suffix)
{
    return kFilePrefix + QString::number(number).rightJustified(4, QLatin1Char('0')) + suffix;
}

// Each setting becomes its own one-key object in an array; a single object would sort the names
// and lose the list's order.
QJsonArray SimCamera::settingsList() const
{
    QJsonArray out;
    for (const auto &kv : m_settings)
        out.push_back(QJsonObject{{kv.first, kv.second}});
    return out;
}

// Lists files only, without subfolders. A folder that does not exist gives an empty list with
// "rval" 0, where folderListing() answers -26.
QByteArray SimCamera::listing(const QString &cameraPath) const
{
    QString rel = cameraPath;
    // The prefix is 11 characters long, so "/tmp/fuse_d/DCIM" becomes "/DCIM". The doubled slash
    // from joining it to the root is removed by cleanPath().
    if (rel.startsWith(QLatin1String("/tmp/fuse_d")))
        rel = rel.mid(11);
    const QDir dir(QDir::cleanPath(m_root + QLatin1Char('/') + rel));
    QJsonArray list;
    if (dir.absolutePath().startsWith(m_root)) {
        for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name)) {
            list.push_back(QJsonObject{
                {info.fileName(), QStringLiteral("%1 bytes|%2")
                                      .arg(info.size())
                                      .arg(info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))}});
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
    // Looks the name up directly instead of through setting(), so a stored empty value still
    // counts as found. An unknown name gets -9 and no "param".
    m_camera.setResponder(1, [this](const QJsonObject &c) {
        const QString type = c.value(QStringLiteral("type")).toString();
        for (const auto &kv : m_settings) {
            if (kv.first == type)
                return compact(QJsonObject{{"rval", 0}, {"msg_id", 1}, {"type", type}, {"param", kv.second}});
        }
        return compact(QJsonObject{{"rval", -9}, {"msg_id", 1}});
    });
    // The folder is stored exactly as sent, without checking that it exists; a bad one shows up
    // when it is listed.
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
        setSetting(QStringLiteral("app_status"), QStringLiteral("vf"));
        // Passing this as the context ties the timer to the object: if the simulator is destroyed
        // within the 200 ms, the lambda does not run. The other single-shot timers here rely on
        // the same rule.
        QTimer::singleShot(200, this, [this] { m_camera.sendEvent(QStringLiteral("vf_start")); });
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 259}});
    });
    // Recording: the events follow the reply, as a camera sends them.
    m_camera.setResponder(513, [this](const QJsonObject &) {
        // The start time serves twice: command 515 works out the elapsed seconds from it, and
        // addVideo() the length of the clip.
        m_recordStartMs = QDateTime::currentMSecsSinceEpoch();
        setSetting(QStringLiteral("app_status"), QStringLiteral("record"));
        QTimer::singleShot(150, this, [this] { m_camera.sendEvent(QStringLiteral("start_video_record")); });
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 513}});
    });
    m_camera.setResponder(514, [this](const QJsonObject &) {
        if (setting(QStringLiteral("app_status")) != QLatin1String("record"))
            return compact(QJsonObject{{"rval", -14}, {"msg_id", 514}});
        // The status changes before the clip exists, so a second stop command arriving meanwhile
        // is refused with -14.
        setSetting(QStringLiteral("app_status"), QStringLiteral("vf"));
        // addVideo() waits for ffmpeg, so the completion event goes out only after the encoder has
        // ended, and "vf_start" follows later still.
        QTimer::singleShot(150, this, [this] {
            m_camera.sendEvent(QStringLiteral("video_record_complete"), QJsonObject{{"param", addVideo()}});
            viewfinderBackAfterCapture();
        });
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 514}});
    });
    m_camera.setResponder(515, [this](const QJsonObject &) {
        if (setting(QStringLiteral("app_status")) != QLatin1String("record"))
            return compact(QJsonObject{{"rval", -14}, {"msg_id", 515}});
        // Integer division drops the fraction: 2900 ms is reported as 2 seconds.
        const qint64 seconds = (QDateTime::currentMSecsSinceEpoch() - m_recordStartMs) / 1000;
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 515}, {"param", int(seconds)}});
    });
    // A photo in the mode of the parameter "mode;param": the capture starts,
    // then the photo is taken (after the self-timer's delay, the burst's
    // pictures, or every interval of a timelapse until 770 stops it).
    m_camera.setResponder(16777220, [this](const QJsonObject &c) {
        // One capture at a time: a running timelapse is recognised by its timer being non-null, a
        // recording by the status.
        if (m_timelapse || setting(QStringLiteral("app_status")) == QLatin1String("record"))
            return compact(QJsonObject{{"rval", -14}, {"msg_id", 16777220}});
        const QString param = c.value(QStringLiteral("param")).toString();
        const QString mode = param.section(QLatin1Char(';'), 0, 0);
        // Takes everything after the first semicolon, so "precise self quality;5s" splits into
        // that mode and the value "5s". Without a semicolon the value is empty.
        const QString value = param.section(QLatin1Char(';'), 1);
        setSetting(QStringLiteral("capture_mode"), mode);
        setSetting(QStringLiteral("app_status"), QStringLiteral("capture"));
        QTimer::singleShot(100, this, [this] { m_camera.sendEvent(QStringLiteral("start_photo_capture")); });
        if (mode == QLatin1String("precise quality cont.")) {
            m_timelapse = new QTimer(this);
            // "1.0 sec" is cut at the blank and gives 1000 ms. Text that is not a number counts as
            // 0, and the floor of 500 ms keeps the timer from firing without pause.
            m_timelapse->setInterval(qMax(500, int(value.section(QLatin1Char(' '), 0, 0).toDouble() * 1000)));
            connect(m_timelapse, &QTimer::timeout, this, [this] { addPhoto(); });
            m_timelapse->start();
        } else {
            // The basic delay is 400 ms. For the self-timer, "5s" is cut at the "s" and adds 5000
            // ms, 5400 in total; unreadable text adds nothing, and the wait is capped at 30 extra
            // seconds.
            int delay = 400;
            if (mode == QLatin1String("precise self quality"))
                delay += 1000 * qBound(0, value.section(QLatin1Char('s'), 0, 0).toInt(), 30);
            // Burst and single shots differ here only in the event name; both add one photo to the
            // card.
            const QString event = mode == QLatin1String("burst quality") ? QStringLiteral("burst_complete")
                                                                         : QStringLiteral("photo_taken");
            QTimer::singleShot(delay, this, [this, event] {
                // The status goes back before the event is sent, so a client that reacts to the
                // event by taking another photo is not working against a stale "capture".
                setSetting(QStringLiteral("app_status"), QStringLiteral("vf"));
                m_camera.sendEvent(event, QJsonObject{{"param", addPhoto()}});
                viewfinderBackAfterCapture();
            });
        }
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 16777220}});
    });
    m_camera.setResponder(770, [this](const QJsonObject &) {
        if (!m_timelapse)
            return compact(QJsonObject{{"rval", -14}, {"msg_id", 770}});
        // The reply leaves first and the timelapse ends 100 ms later. A second stop within that
        // time is also accepted; finishTimelapse() then finds no timer and returns.
        QTimer::singleShot(100, this, [this] { finishTimelapse(); });
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 770}});
    });
    // A photo taken while recording. The status stays "record" and the viewfinder is not
    // restarted, so the event carries no path and no "vf_start" follows it.
    m_camera.setResponder(16777227, [this](const QJsonObject &) {
        if (setting(QStringLiteral("app_status")) != QLatin1String("record"))
            return compact(QJsonObject{{"rval", -14}, {"msg_id", 16777227}});
        QTimer::singleShot(300, this, [this] {
            addPhoto();
            m_camera.sendEvent(QStringLiteral("piv_complete"));
        });
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 16777227}});
    });
    // Stores a capture mode without taking a photo. The value goes into the setting that belongs
    // to the mode; for a mode not named here only "capture_mode" changes.
    m_camera.setResponder(16777228, [this](const QJsonObject &c) {
        const QString param = c.value(QStringLiteral("param")).toString();
        const QString mode = param.section(QLatin1Char(';'), 0, 0);
        const QString value = param.section(QLatin1Char(';'), 1);
        setSetting(QStringLiteral("capture_mode"), mode);
        if (mode == QLatin1String("precise quality cont."))
            setSetting(QStringLiteral("precise_cont_time"), value);
        else if (mode == QLatin1String("precise self quality"))
            setSetting(QStringLiteral("precise_selftime"), value);
        else if (mode == QLatin1String("burst quality"))
            setSetting(QStringLiteral("burst_capture_number"), value);
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 16777228}});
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
        // Both conditions are needed: "idr" for a file without "mp4" in its path falls through to
        // the picture branch, and so does a video asked for with another type.
        if (type == QLatin1String("idr") && local.contains(QLatin1String("mp4"), Qt::CaseInsensitive)) {
            // The stream is copied, not encoded again. The bitstream filter replaces MP4's length
            // prefixes with start codes, which a raw H.264 stream needs.
            bytes = runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-i", local, "-frames:v", "1", "-c:v", "copy",
                                                       "-bsf:v", "h264_mp4toannexb", "-f", "h264", "-"});
        } else {
            QImage image(local);
            // A file Qt cannot read as an image, such as a video, is answered with a plain dark
            // grey picture instead of an error.
            if (image.isNull()) {
                image = QImage(160, 90, QImage::Format_RGB32);
                image.fill(QColor(40, 40, 40));
            }
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // Scaling by width keeps the proportions: a 640x480 photo becomes 160x120.
            image.scaledToWidth(160).save(&buffer, "JPG", 80);
        }
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        // The queued call runs after this responder has returned, so the client learns size and
        // checksum before the data comes. The bytes are captured by value because the local
        // variable is gone by then.
        QMetaObject::invokeMethod(
            this, [this, bytes] { m_camera.sendDataBytes(bytes, 4096, 2); }, Qt::QueuedConnection);
        return compact(
            QJsonObject{{"rval", 0}, {"msg_id", 1025}, {"size", bytes.size()}, {"type", type}, {"md5sum", md5}});
    });
    m_camera.setResponder(1026, [this](const QJsonObject &c) {
        // Media information: the video's duration in whole seconds.
        const QString local = localPath(c.value(QStringLiteral("param")).toString());
        if (local.isEmpty())
            return compact(QJsonObject{{"rval", -1}, {"msg_id", 1026}});
        const QByteArray out = runTool(QStringLiteral("ffprobe"),
                                       {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", local});
        // Rounded up, so 3.04 seconds is reported as 4. When ffprobe is missing or prints nothing,
        // the text converts to 0.
        const int duration = int(std::ceil(out.trimmed().toDouble()));
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 1026}, {"duration", duration}});
    });
}

QByteArray SimCamera::folderListing(const QString &param) const
{
    // "<folder>/ -D -S": the options follow the folder after a blank.
    QString folder = param;
    // Cuts at the first blank followed by a dash: "/tmp/fuse_d/DCIM/ -D -S" leaves
    // "/tmp/fuse_d/DCIM/". The options themselves have no effect on the listing.
    const qsizetype options = folder.indexOf(QLatin1String(" -"));
    if (options >= 0)
        folder.truncate(options);
    // A name without a leading slash is relative to the folder last set with command 1283.
    if (!folder.startsWith(QLatin1Char('/')))
        folder = m_cwd + QLatin1Char('/') + folder;
    QString rel = folder;
    if (rel.startsWith(QLatin1String("/tmp/fuse_d")))
        rel = rel.mid(11);
    const QDir dir(QDir::cleanPath(m_root + QLatin1Char('/') + rel));
    const QString root = QDir::cleanPath(m_root);
    // The added slash matters: with a root of "/data/card", a neighbour "/data/card2" would pass a
    // bare prefix test. The root itself has no trailing slash, so it is compared separately.
    if (dir.absolutePath() != root && !dir.absolutePath().startsWith(root + QLatin1Char('/')))
        return compact(QJsonObject{{"rval", -26}, {"msg_id", 1282}});
    if (!dir.exists())
        return compact(QJsonObject{{"rval", -26}, {"msg_id", 1282}});
    QJsonArray list;
    // Folders first, their names ending in "/", then files: "<size> bytes|<time>".
    for (const QFileInfo &info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        list.push_back(QJsonObject{
            {info.fileName() + QLatin1Char('/'),
             QStringLiteral("0 bytes|%1").arg(info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))}});
    }
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name)) {
        list.push_back(QJsonObject{
            {info.fileName(), QStringLiteral("%1 bytes|%2")
                                  .arg(info.size())
                                  .arg(info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))}});
    }
    return compact(QJsonObject{{"rval", 0}, {"msg_id", 1282}, {"listing", list}});
}

void SimCamera::scriptFileBrowser()
{
    // Registers 1282 once more, after script() has done so, this time with folders in the listing.
    m_camera.setResponder(1282, [this](const QJsonObject &c) {
        const QString param = c.value(QStringLiteral("param")).toString();
        // Options without a folder, such as "-D -S", get the current folder put in front and
        // become "<folder> -D -S", the form folderListing() takes apart.
        return folderListing(param.trimmed().isEmpty() || param.trimmed().startsWith(QLatin1Char('-'))
                                 ? m_cwd + QLatin1Char(' ') + param.trimmed()
                                 : param);
    });
    m_camera.setResponder(16777229, [this](const QJsonObject &) {
        m_fileAccess = true;
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 16777229}});
    });
    m_camera.setResponder(16777230, [this](const QJsonObject &) {
        m_fileAccess = false;
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 16777230}});
    });
}

void SimCamera::scriptSettingsScreens()
{
    // Every setting the settings list shows, so each row has a value.
    const QList<QPair<QString, QString>> more = {
        {"video_stamp", "off"},
        {"meter_mode", "center"},
        {"capture_default_mode", "precise quality"},
        {"system_default_mode", "record"},
        {"photo_stamp", "off"},
        {"auto_low_light", "on"},
        {"support_auto_low_light", "on"},
        {"loop_record", "off"},
        {"warp_enable", "on"},
        {"start_wifi_while_booted", "on"},
        {"video_output_dev_type", "off"},
        {"buzzer_volume", "high"},
        {"led_mode", "all enable"},
        {"auto_power_off", "off"},
        {"buzzer_ring", "off"},
        {"restore_factory_settings", "on"},
        {"wifi_password", "1234567890"},
    };
    for (const auto &kv : more) {
        // setting() returns a null string only for a name it does not find, so the values given in
        // the constructor are kept.
        if (setting(kv.first).isNull())
            setSetting(kv.first, kv.second);
    }
    // Taken after the loop so that the copy holds both groups of settings. A reset replaces the
    // whole list with it, and names a client added later disappear.
    m_factorySettings = m_settings;

    // Keeps what it is told; a factory reset brings back the first values
    // (the clock and the Wi-Fi the user set stay).
    m_camera.setResponder(2, [this](const QJsonObject &c) {
        const QString type = c.value(QStringLiteral("type")).toString();
        // Going through a variant turns numbers and booleans into text; QJsonValue::toString()
        // alone would return an empty string for them.
        const QString value = c.value(QStringLiteral("param")).toVariant().toString();
        if (type == QLatin1String("restore_factory_settings")) {
            const QString clock = setting(QStringLiteral("camera_clock"));
            const QString ssid = setting(QStringLiteral("wifi_ssid"));
            const QString password = setting(QStringLiteral("wifi_password"));
            // The status says what the camera is doing now and is not a preference, so a reset
            // must carry it over as well.
            const QString status = setting(QStringLiteral("app_status"));
            m_settings = m_factorySettings;
            setSetting(QStringLiteral("camera_clock"), clock);
            setSetting(QStringLiteral("wifi_ssid"), ssid);
            setSetting(QStringLiteral("wifi_password"), password);
            setSetting(QStringLiteral("app_status"), status);
        } else if (!type.isEmpty() && type != QLatin1String("app_status")) {
            // "app_status" does not get this far, because only the simulator itself may move it.
            // The client is still answered with "rval" 0.
            setSetting(type, value);
        }
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 2}, {"type", type}});
    });
    // The viewfinder stops: the camera is idle and says so with an event after its reply.
    m_camera.setResponder(260, [this](const QJsonObject &) {
        setSetting(QStringLiteral("app_status"), QStringLiteral("idle"));
        QTimer::singleShot(100, this, [this] { m_camera.sendEvent(QStringLiteral("vf_stop")); });
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 260}});
    });
    // Card space in kilobytes: a 32 GB card less what its files take.
    m_camera.setResponder(5, [this](const QJsonObject &c) {
        const QString type = c.value(QStringLiteral("type")).toString();
        const qint64 total = 31166976;
        // Every type other than "free" is answered with the total. Free space stops at 0 when the
        // files outgrow the pretended size.
        const qint64 value = type == QLatin1String("free") ? qMax<qint64>(0, total - cardUsedKb()) : total;
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 5}, {"type", type}, {"param", value}});
    });
    // Format: the card is emptied down to its media folder.
    m_camera.setResponder(4, [this](const QJsonObject &) {
        QDir card(m_root);
        // Empties everything under the root, hidden entries and the folder with the firmware
        // download included. A link to a folder is removed as a link, so the files it points to
        // stay.
        for (const QFileInfo &entry : card.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(entry.absoluteFilePath());
        }
        card.mkpath(QStringLiteral("DCIM/100MEDIA"));
        m_unlistedKb = 0;
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 4}});
    });
}

qint64 SimCamera::cardUsedKb() const
{
    qint64 bytes = 0;
    QDirIterator it(m_root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    // The bytes are added up before dividing, so small files count together: three of 700 bytes
    // make 2100 / 1024 = 2 KB, not 0.
    return bytes / 1024 + m_unlistedKb;
}

// Returns a null string when the name is missing.
QString SimCamera::setting(const QString &name) const
{
    for (const auto &kv : m_settings)
        if (kv.first == name)
            return kv.second;
    return QString();
}

// Replaces the value in place so the setting keeps its position in the list; a new name is added
// at the end.
void SimCamera::setSetting(const QString &name, const QString &value)
{
    for (auto &kv : m_settings) {
        if (kv.first == name) {
            kv.second = value;
            return;
        }
    }
    m_settings.append({name, value});
}

QString SimCamera::addPhoto()
{
    const QString media = QDir(m_root).filePath(QStringLiteral("DCIM/100MEDIA"));
    QDir().mkpath(media);
    // Photos and videos share this counter, so within a run no two captures get the same number.
    ++m_newFiles;
    QImage image(640, 480, QImage::Format_RGB32);
    // Each new photo has its own colour, so the album button visibly changes.
    image.fill(QColor::fromHsv((m_newFiles * 67) % 360, 200, 210));
    QPainter p(&image);
    p.setPen(Qt::white);
    p.setFont(Fonts::face(Fonts::Face::System, 53));
    p.drawText(image.rect(), Qt::AlignCenter, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    p.end();
    const QString name = mediaName(3000 + m_newFiles, QStringLiteral(".jpg"));
    image.save(QDir(media).filePath(name), "JPG", 85);
    // Returns the camera's own path, not the local one, because events hand it to the client.
    // localPath() turns it back when the client asks for the file.
    return QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/") + name;
}

QString SimCamera::addVideo()
{
    const QString media = QDir(m_root).filePath(QStringLiteral("DCIM/100MEDIA"));
    QDir().mkpath(media);
    ++m_newFiles;
    const QString name = mediaName(3000 + m_newFiles, QStringLiteral(".mp4"));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // The clip follows the real recording time within 1 to 5 seconds: a 12 second recording gives
    // a 5 second clip, and a very short one still gives 1. This limits how long ffmpeg holds up
    // the event loop.
    const int seconds =
        int(qBound(qint64(1), (QDateTime::currentMSecsSinceEpoch() - m_recordStartMs) / 1000, qint64(5)));
    // Without ffmpeg nothing is written, yet the path is returned all the same and the completion
    // event is still sent.
    if (!ffmpeg.isEmpty()) {
        QProcess::execute(ffmpeg, {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   QStringLiteral("testsrc2=size=640x360:rate=25:duration=%1").arg(seconds), "-c:v",
                                   "libx264", "-pix_fmt", "yuv420p", "-g", "25", QDir(media).filePath(name)});
        QFile::copy(QDir(media).filePath(name), QDir(media).filePath(QString(name).replace(".mp4", "_thm.mp4")));
    }
    return QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/") + name;
}

void SimCamera::finishTimelapse()
{
    // Reached from a delayed call, so the timelapse may have been ended already by an earlier
    // stop.
    if (!m_timelapse)
        return;
    m_timelapse->stop();
    m_timelapse->deleteLater();
    // A null pointer is what lets the next photo command through; a second stop is then refused
    // too. deleteLater() leaves the actual deletion to the event loop.
    m_timelapse = nullptr;
    setSetting(QStringLiteral("app_status"), QStringLiteral("vf"));
    // Ending a timelapse takes one more photo, and the event names that last one.
    m_camera.sendEvent(QStringLiteral("precise_cont_complete"), QJsonObject{{"param", addPhoto()}});
    viewfinderBackAfterCapture();
}

// Call it right after sending the completion event, so that the client sees the capture end before
// the picture returns.
void SimCamera::viewfinderBackAfterCapture()
{
    // A camera stops its viewfinder for a capture and says "vf_start" once it
    // runs again; the app keeps the picture frozen until then.
    QTimer::singleShot(kViewfinderRestartMs, this, [this] { m_camera.sendEvent(QStringLiteral("vf_start")); });
}

void SimCamera::scriptFileDelete()
{
    m_camera.setResponder(1281, [this](const QJsonObject &c) {
        // Only files on the card; anything else is refused as a camera refuses it.
        const QString local = localPath(c.value(QStringLiteral("param")).toString());
        // A file that exists but cannot be removed gets the same -1 as a path that was refused.
        if (local.isEmpty() || !QFile::remove(local))
            return compact(QJsonObject{{"rval", -1}, {"msg_id", 1281}});
        // A video takes its low-resolution copy with it.
        const QFileInfo info(local);
        // Only the name held in info is used, so it does not matter that the file is already gone:
        // "A.mp4" leads to "A_thm.mp4". A missing copy is ignored.
        if (info.suffix().compare(QLatin1String("mp4"), Qt::CaseInsensitive) == 0)
            QFile::remove(info.dir().filePath(info.completeBaseName() + QStringLiteral("_thm.") + info.suffix()));
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 1281}});
    });
}

// Maps a camera path to a file under m_root, or returns an empty string, which callers answer with
// -1. Paths without the camera prefix are taken as relative to the root.
QString SimCamera::localPath(const QString &cameraPath) const
{
    QString rel = cameraPath;
    if (rel.startsWith(QLatin1String("/tmp/fuse_d")))
        rel = rel.mid(11);
    // Resolving ".." has to come before the prefix test: "DCIM/../../x" turns into a path beside
    // the root and is refused. isFile() also rejects folders and missing names.
    const QString local = QDir::cleanPath(m_root + QLatin1Char('/') + rel);
    if (!local.startsWith(QDir::cleanPath(m_root) + QLatin1Char('/')) || !QFileInfo(local).isFile())
        return QString();
    return local;
}

// Runs a tool and waits for it, up to 10 seconds, during which the simulator answers nothing else.
// The result is empty when the tool is not installed or takes too long; the exit code is not
// looked at.
QByteArray SimCamera::runTool(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QByteArray();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        // The killed process is waited for, so that the QProcess object is not destroyed while its
        // program still runs.
        process.kill();
        process.waitForFinished(1000);
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

// ---------------------------------------------------------------- firmware

QString SimCamera::firmwareFilePath() const
{
    return QDir(m_root).filePath(QStringLiteral("firmware/Z47Q_FW_%1.bin").arg(QLatin1String(kOfferedFirmware)));
}

QString SimCamera::uploadedFirmwarePath() const
{
    // The name is the one command 1286 insists on in its "param".
    return QDir(m_root).filePath(QStringLiteral("firmware.upload"));
}

void SimCamera::serveFirmware()
{
    // A few megabytes, so that the download and the upload show their progress.
    const QString path = firmwareFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An existing file is reused, so its checksum stays the same from one run to the next.
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            // 48 blocks of 65536 bytes make 3145728 bytes, 3 MB. The block may start uninitialised
            // because the loop below overwrites each byte before it is written out.
            QByteArray block(1 << 16, Qt::Uninitialized);
            quint32 x = 0x5a0f17u;
            for (int i = 0; i < 48; ++i) {
                for (char &c : block) {
                    // A simple pseudo-random sequence; unsigned overflow just wraps. The start
                    // value is fixed, so the same bytes come out every time, and the top byte is
                    // used because the low bits of such a sequence repeat quickly.
                    x = x * 1664525u + 1013904223u;
                    c = char(x >> 24);
                }
                file.write(block);
            }
        }
    }
    QFile file(path);
    // The checksum is read from the file on disk rather than from the blocks, so it is also right
    // for a file kept from an earlier run.
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    const QString serial = setting(QStringLiteral("serial_number"));
    // The download link is the base URL plus the file's path relative to m_root, the folder the
    // HTTP server was created with. The hardware code is characters 1 to 3 of the serial number:
    // "Z47Q0000001" gives "47Q".
    const QJsonObject info{
        {"code", 20000},
        {"md5Code", QString::fromLatin1(hash.result().toHex())},
        {"firmwareMemo", QStringLiteral("Zorvik camera firmware %1\n\n- Steadier time-lapse exposure\n"
                                        "- Faster Wi-Fi start\n- Memory-card fixes")
                             .arg(QLatin1String(kOfferedFirmware))},
        {"firmwareCode", QString::fromLatin1(kOfferedFirmware)},
        {"firmwareUrl", QString(m_http->baseUrl() + QLatin1Char('/') + QDir(m_root).relativeFilePath(path))},
        {"hardwareCode", serial.mid(1, 3)},
    };
    // The maker's server sends its JSON as "text/html".
    m_http->setRoute(QStringLiteral("/firmware/download"), QJsonDocument(info).toJson(QJsonDocument::Compact),
                     QStringLiteral("text/html; charset=utf-8"));
}

void SimCamera::firmwareScript()
{
    // Announces an upload; the bytes follow on the data socket. It needs a positive size, a
    // 32-character MD5 text and the fixed file name. A new announcement drops whatever had arrived
    // for the previous one.
    m_camera.setResponder(1286, [this](const QJsonObject &c) {
        const qint64 size = c.value(QStringLiteral("size")).toVariant().toLongLong();
        const QString md5 = c.value(QStringLiteral("md5sum")).toString();
        if (size <= 0 || md5.size() != 32 ||
            c.value(QStringLiteral("param")).toString() != QLatin1String("firmware.upload"))
            return compact(QJsonObject{{"rval", -1}, {"msg_id", 1286}});
        m_uploadExpected = size;
        m_uploadMd5 = md5;
        m_upload.clear();
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 1286}});
    });
    connect(&m_camera, &FakeCamera::dataReceived, this, &SimCamera::receiveFirmwareBytes);
    m_camera.setResponder(16777219, [this](const QJsonObject &) {
        // Installing needs an upload that arrived whole, since only such a one is written to this
        // path.
        if (!QFileInfo::exists(uploadedFirmwarePath()))
            return compact(QJsonObject{{"rval", -30}, {"msg_id", 16777219}});
        // The camera installs it: the next connection reports the new version.
        setSetting(QStringLiteral("sw_version"),
                   QStringLiteral("Z47_%1_20260301").arg(QLatin1String(kOfferedFirmware)));
        return compact(QJsonObject{{"rval", 0}, {"msg_id", 16777219}});
    });
}

void SimCamera::receiveFirmwareBytes(const QByteArray &bytes)
{
    // A negative size means no upload was announced, and bytes that arrive then are dropped.
    if (m_uploadExpected < 0)
        return;
    m_upload.append(bytes);
    // The data comes in pieces of any size, so nothing is checked until the announced amount is
    // there. An upload that stops short stays pending until command 1286 announces another.
    if (m_upload.size() < m_uploadExpected)
        return;
    // Surplus bytes in the last piece make the upload fail as well. toHex() writes lower-case
    // digits, so the announced checksum must be lower-case to match.
    const bool intact =
        m_upload.size() == m_uploadExpected &&
        QString::fromLatin1(QCryptographicHash::hash(m_upload, QCryptographicHash::Md5).toHex()) == m_uploadMd5;
    // The state is reset before the event goes out, so a client can answer a failure by announcing
    // the file again at once.
    m_uploadExpected = -1;
    if (intact) {
        QFile out(uploadedFirmwarePath());
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(m_upload);
    }
    m_upload.clear();
    m_camera.sendEvent(intact ? QStringLiteral("put_file_complete") : QStringLiteral("put_file_fail"));
}

// ---------------------------------------------------------------- community

void SimCamera::serveCommunityFeed()
{
    const QString folder = QDir(m_root).filePath(QStringLiteral("community"));
    // The feed is built once per start with the server's current base URL, and the route below
    // gets those bytes.
    const QByteArray feed = SimCommunityFeed::write(m_root, folder, m_http->baseUrl());
    // The maker's server sends its JSON as "text/html".
    m_http->setRoute(QStringLiteral("/index/allData"), feed, QStringLiteral("text/html; charset=utf-8"));
}
