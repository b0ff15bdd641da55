#pragma once

#include "HttpFileServer.h"
#include "JNSettingProperties.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>

// The maker's server on loopback: firmware information at "/firmware/download"
// (served as "text/html") and a firmware file under "/fw/".
struct FirmwareServer
{
    FirmwareServer(const QString &version = QStringLiteral("1.0.8"), const QString &hardware = QStringLiteral("47Q"),
                   qsizetype size = 300 * 1024);
    ~FirmwareServer();

    // Information for the current file; overrides replace single members.
    void offer(const QJsonObject &overrides = QJsonObject(), const QString &contentType = QStringLiteral("text/html"));
    // The server's address becomes the application's server URL.
    void exportUrl() const;
    QString fileUrl() const { return http->baseUrl() + QStringLiteral("/fw/") + fileName; }
    int infoRequests() const;
    int fileRequests() const;
    // The Range header of each file request, in order.
    QStringList fileRanges() const;

    QString root;
    QString fileName = QStringLiteral("Z47Q_FW.bin");
    QString version;
    QString hardware;
    QByteArray bytes;
    QString md5;
    std::unique_ptr<HttpFileServer> http;
};

// Firmware bytes that differ by seed.
QByteArray firmwareBytes(qsizetype size, quint32 seed = 7);
// The firmware folder and a path in it.
QString firmwareFolder();
QString firmwarePath(const QString &name);
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// A stored record as the background check would leave it.
JNSettingProperties storeRecord(const QString &version, const QString &hardware, const QString &url, const QString &md5,
                                const QString &fileName = QString());
// The serial number the camera link records when it reads the settings.
void setLastConnectedSerial(const QString &serial);
