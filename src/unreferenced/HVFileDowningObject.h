#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A download record that can be kept as a keyed archive.
class HVFileDowningObject
{
public:
    HVFileDowningObject() = default;

    qint64 loadingSize() const { return m_loadingSize; }
    void setLoadingSize(qint64 size) { m_loadingSize = size; }
    qint64 loadedSize() const { return m_loadedSize; }
    void setLoadedSize(qint64 size) { m_loadedSize = size; }
    qint64 allSize() const { return m_allSize; }
    void setAllSize(qint64 size) { m_allSize = size; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    QString status() const { return m_status; }
    void setStatus(const QString &status) { m_status = status; }

    // Keyed archive under "loadingSize", "loadedSize", "allSize", "name",
    // "type", "path" and "status". Sizes are kept as 64-bit integers, so a
    // file of 2 GiB or more keeps its size; archives with 32-bit sizes still read.
    QByteArray encodeWithCoder() const;
    // Nothing for bytes that are not such an archive; a missing key reads as 0
    // or an empty text.
    static std::optional<HVFileDowningObject> initWithCoder(const QByteArray &archive);

private:
    qint64 m_loadingSize = 0;
    qint64 m_loadedSize = 0;
    qint64 m_allSize = 0;
    QString m_name;
    QString m_type;
    QString m_path;
    QString m_status;
};
