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
    FakeCamera &camera() { return m_camera; }
    HttpFileServer &http() { return *m_http; }
    QString cardRoot() const { return m_root; }

    // Fills the card when it is empty (photos drawn with Qt, videos made with ffmpeg).
    void makeCard();
    // The camera's current settings, in the order the camera lists them.
    QJsonArray settingsList() const;

    // Firmware: the version the maker's server offers, its file, and where the
    // camera keeps the last upload it accepted.
    static constexpr const char *kOfferedFirmware = "1.1.0";
    QString firmwareFilePath() const;
    QString uploadedFirmwarePath() const;

private:
    void script();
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
    // The maker's firmware information and file (needs the server's address).
    void serveFirmware();
    // The camera's side of a firmware update: announcement, upload, update.
    void firmwareScript();
    void receiveFirmwareBytes(const QByteArray &bytes);

    QString m_root;
    FakeCamera m_camera;
    std::unique_ptr<HttpFileServer> m_http;
    QString m_cwd = QStringLiteral("/tmp/fuse_d");
    QList<QPair<QString, QString>> m_settings;
    QTimer *m_timelapse = nullptr;
    qint64 m_recordStartMs = 0;
    int m_newFiles = 0;
    // The upload announced by message 1286 and the bytes received so far.
    qint64 m_uploadExpected = -1;
    QString m_uploadMd5;
    QByteArray m_upload;
};
