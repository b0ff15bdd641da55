/*
 * Produces repeatable firmware bytes, keeps them on disk and in a stored record, and serves them
 * over local HTTP. Constructing a FirmwareServer generates the bytes, hashes them, writes them
 * below its root, starts the server and publishes matching firmware information. Nothing here
 * points the application at that server until exportUrl is called. The request counters read back
 * what the HTTP server has logged, so a test can tell which requests were really made.
 */
#include "FirmwareFixture.h"

#include "AppNames.h"
#include "FirmwareTransport.h"
#include "HVFileUtilPlus.h"
#include "NetworkAccess.h"
#include "TestEnv.h"
#include "UserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

// The arithmetic wraps at 32 bits, so equal seeds give equal bytes and a shorter size is a prefix
// of a longer one. Seed 0 starts x at 1; the first step makes it 1015568748, whose top byte is 60.
QByteArray firmwareBytes(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (char &c : out) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return out;
}

QString firmwareFolder()
{
    return HVFileUtilPlus::getFilePath(HVFileUtilPlus::kFirmwareFolder);
}

QString firmwarePath(const QString &name)
{
    return QDir(firmwareFolder()).filePath(name);
}

// Missing parent folders are created first, and Truncate drops older, longer content. If the file
// cannot be opened, nothing is written and the caller is not told.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// A missing file and an empty one both give an empty array.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An empty fileName stands for a download that never finished; the rest of the record is still
// complete.
JNSettingProperties storeRecord(const QString &version, const QString &hardware, const QString &url, const QString &md5,
                                const QString &fileName)
{
    JNSettingProperties record;
    record.code = JNSettingProperties::kSuccessCode;
    record.firmwareCode = version;
    record.hardwareCode = hardware;
    record.firmwareUrl = url;
    record.md5Code = md5;
    record.firmwareMemo = QStringLiteral("notes");
    record.downloadedFileName = fileName;
    record.store();
    return record;
}

void setLastConnectedSerial(const QString &serial)
{
    UserDefaults::standard().setObjectForKey(serial, DefaultsKey::LastConnectedSerial);
}

FirmwareServer::FirmwareServer(const QString &version_, const QString &hardware_, qsizetype size)
    : root(QDir(testHome()).filePath(QStringLiteral("server"))), version(version_), hardware(hardware_),
      bytes(firmwareBytes(size))
{
    md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    // offer() comes last because it needs md5 and, through fileUrl(), a live http object.
    writeFile(QDir(root).filePath(QStringLiteral("fw/") + fileName), bytes);
    http = std::make_unique<HttpFileServer>(root);
    http->start();
    offer();
}

FirmwareServer::~FirmwareServer()
{
    // Kept-alive connections would hold the server's threads until their time-out.
    FirmwareTransport::network()->clearConnectionCache();
    http->stop();
}

void FirmwareServer::offer(const QJsonObject &overrides, const QString &contentType)
{
    QJsonObject info{{"code", 20000},           {"md5Code", md5},           {"firmwareMemo", "Better pictures"},
                     {"firmwareCode", version}, {"firmwareUrl", fileUrl()}, {"hardwareCode", hardware}};
    // Each call starts again from the defaults, so overrides from an earlier call do not linger. A
    // key outside the six is added.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        info.insert(it.key(), it.value());
    http->setRoute(QStringLiteral("/firmware/download"), QJsonDocument(info).toJson(QJsonDocument::Compact),
                   contentType);
}

void FirmwareServer::exportUrl() const
{
    // The variable belongs to the process and outlives this object until it is set again.
    qputenv("ZORVIK_SERVER_URL", http->baseUrl().toUtf8());
}

int FirmwareServer::infoRequests() const
{
    int n = 0;
    for (const auto &r : http->requests())
        n += r.path == QLatin1String("/firmware/download") ? 1 : 0;
    return n;
}

int FirmwareServer::fileRequests() const
{
    return int(fileRanges().size());
}

QStringList FirmwareServer::fileRanges() const
{
    QStringList out;
    for (const auto &r : http->requests()) {
        // A request without a Range header still adds an entry, which lets fileRequests() count by
        // list size.
        if (r.path.startsWith(QLatin1String("/fw/")))
            out << r.range;
    }
    return out;
}
