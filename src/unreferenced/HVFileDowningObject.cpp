#include "HVFileDowningObject.h"

#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QVariant>

namespace {
constexpr quint32 kArchiveMagic = 0x48564644; // "HVFD"

// The keys in the order they are written.
const QStringList &keys()
{
    static const QStringList k{QStringLiteral("loadingSize"), QStringLiteral("loadedSize"), QStringLiteral("allSize"),
                               QStringLiteral("name"),        QStringLiteral("type"),       QStringLiteral("path"),
                               QStringLiteral("status")};
    return k;
}
} // namespace

QByteArray HVFileDowningObject::encodeWithCoder() const
{
    const QList<QVariant> values{QVariant::fromValue<qint64>(m_loadingSize),
                                 QVariant::fromValue<qint64>(m_loadedSize),
                                 QVariant::fromValue<qint64>(m_allSize),
                                 m_name,
                                 m_type,
                                 m_path,
                                 m_status};
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kArchiveMagic << quint32(keys().size());
    for (int i = 0; i < keys().size(); ++i)
        out << keys().at(i) << values.at(i);
    return data;
}

std::optional<HVFileDowningObject> HVFileDowningObject::initWithCoder(const QByteArray &archive)
{
    QDataStream in(archive);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 count = 0;
    in >> magic >> count;
    if (in.status() != QDataStream::Ok || magic != kArchiveMagic || count > 64)
        return std::nullopt;
    QVariantMap keyed;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QVariant value;
        in >> key >> value;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        keyed.insert(key, value);
    }
    HVFileDowningObject object;
    // toLongLong reads both the 64-bit sizes and the 32-bit ones of older archives.
    object.m_loadingSize = keyed.value(QStringLiteral("loadingSize")).toLongLong();
    object.m_loadedSize = keyed.value(QStringLiteral("loadedSize")).toLongLong();
    object.m_allSize = keyed.value(QStringLiteral("allSize")).toLongLong();
    object.m_name = keyed.value(QStringLiteral("name")).toString();
    object.m_type = keyed.value(QStringLiteral("type")).toString();
    object.m_path = keyed.value(QStringLiteral("path")).toString();
    object.m_status = keyed.value(QStringLiteral("status")).toString();
    return object;
}
