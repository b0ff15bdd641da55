#pragma once

#include "FakeCamera.h"
#include "HttpFileServer.h"

#include <QJsonArray>
#include <QString>
#include <QTimer>
#include <memory>

// The simulated camera served to the running application: a memory card of
// generated photos and short H.264 videos under <root>/DCIM/100MEDIA, the
// command and data ports, and the card over HTTP.
class SimCamera : public QObject
{
    Q_OBJECT
public:
    explicit SimCamera(const QString &root, QObject *parent = nullptr);
    bool start();
    // The ports start() listens on (0: any free port, the default).
    void setPorts(quint16 commandPort, quint16 dataPort, quint16 httpPort);
    FakeCamera &camera() { return m_camera; }
    HttpFileServer &http() { return *m_http; }
    QString cardRoot() const { return m_root; }
    // The network the camera's Wi-Fi has (its "wifi_ssid" setting).
    QString wifiSsid() const { return setting(QStringLiteral("wifi_ssid")); }

    // Fills the card when it is empty (photos drawn with Qt, videos made with ffmpeg).
    void makeCard();
    // The card's file names: this prefix, a number of four digits and the
    // suffix ("ZRVK1000.jpg", "ZRVK2000_thm.mp4").
    static inline const QString kFilePrefix = QStringLiteral("ZRVK");
    static QString mediaName(int number, const QString &suffix);
    // The camera's current settings, in the order the camera lists them.
    QJsonArray settingsList() const;

    // Firmware: the version the maker's server offers, its file, and where the
    // camera keeps the last upload it accepted.
    static constexpr const char *kOfferedFirmware = "1.1.0";
    // Pages of the community lists that hold items; later pages are empty.
    static constexpr int kListPages = 3;
    static constexpr int kVideosPerPage = 6;
    static constexpr int kPhotosPerPage = 12;
    QString firmwareFilePath() const;
    QString uploadedFirmwarePath() const;

private:
    void script();
    // The settings screens: the remaining settings, set (message 2) with the
    // factory reset, the viewfinder stop, card space (5) and format (4).
    void scriptSettingsScreens();
    // Deleting a card file (message 1281 with its camera path); a video's
    // low-resolution copy goes with it.
    void scriptFileDelete();
    // The file browser: listings with folders ("100MEDIA/") and options
    // ("<folder> -D -S"), entering and leaving the file-access state
    // (16777229, 16777230).
    void scriptFileBrowser();
    QByteArray folderListing(const QString &param) const;
    // What the card's files and m_unlistedKb take.
    qint64 cardUsedKb() const;
    QByteArray listing(const QString &cameraPath) const;
    // The card file of a camera path, or empty when it is outside the card or missing.
    QString localPath(const QString &cameraPath) const;
    static QByteArray runTool(const QString &tool, const QStringList &arguments);
    QString setting(const QString &name) const;
    void setSetting(const QString &name, const QString &value);
    // A new photo on the card (its camera path), drawn with the time on it.
    QString addPhoto();
    // A new short video on the card (its camera path); a copy of the last one
    // when ffmpeg is missing.
    QString addVideo();
    void finishTimelapse();
    // "vf_start" shortly after a recording, a photo or a timelapse ends.
    void viewfinderBackAfterCapture();
    static constexpr int kViewfinderRestartMs = 300;
    // The maker's firmware information and file (needs the server's address).
    void serveFirmware();
    // The maker's square feed ("/index/allData", served as "text/html") with its
    // pictures and video under <root>/community (needs the server's address).
    void serveCommunityFeed();
    // The camera's side of a firmware update: announcement, upload, update.
    void firmwareScript();
    void receiveFirmwareBytes(const QByteArray &bytes);
    // The community's paged lists: category videos ("/video/levelPage") and
    // hot photos ("/pic/levelPage"), with their pictures and a video.
    void serveCommunityLists();
    // The community's small web pages: the store, the FAQ answers ("/mb/list")
    // and the user guide.
    void serveHelpPages();
    // The pictures and the video the lists name, made once under the card's
    // "community" folder.
    void makeCommunityMedia();

    QString m_root;
    FakeCamera m_camera;
    std::unique_ptr<HttpFileServer> m_http;
    QString m_cwd = QStringLiteral("/tmp/fuse_d");
    QList<QPair<QString, QString>> m_settings;
    QTimer *m_timelapse = nullptr;
    qint64 m_recordStartMs = 0;
    int m_newFiles = 0;
    QList<QPair<QString, QString>> m_factorySettings;
    // Space taken by what the card held before (not listed), so the space bar
    // shows something until the card is formatted.
    qint64 m_unlistedKb = 12000000;
    quint16 m_commandPort = 0;
    quint16 m_dataPort = 0;
    quint16 m_httpPort = 0;
    // The upload announced by message 1286 and the bytes received so far.
    qint64 m_uploadExpected = -1;
    QString m_uploadMd5;
    QByteArray m_upload;
    // Between 16777229 and 16777230 the camera serves its files.
    bool m_fileAccess = false;
};
