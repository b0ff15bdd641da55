/*
 * Turns a download record into bytes and back through KeyedArchive, with one text key for each
 * field. The key names and the magic number tie the two directions together: a key changed on one
 * side only would make its field read back as 0 or empty.
 */
#include "HVFileDowningObject.h"

#include "KeyedArchive.h"

#include <QList>
#include <QPair>
#include <QVariant>

namespace {
// Writing and reading both pass this number, so they have to keep using the same one.
constexpr quint32 kArchiveMagic = 0x48564644; // "HVFD"
} // namespace

QByteArray HVFileDowningObject::encodeWithCoder() const
{
    // Keys in the order they have always been written.
    const QList<QPair<QString, QVariant>> keyed = {
        {QStringLiteral("loadingSize"), QVariant::fromValue<qint64>(m_loadingSize)},
        {QStringLiteral("loadedSize"), QVariant::fromValue<qint64>(m_loadedSize)},
        {QStringLiteral("allSize"), QVariant::fromValue<qint64>(m_allSize)},
        {QStringLiteral("name"), m_name},
        {QStringLiteral("type"), m_type},
        {QStringLiteral("path"), m_path},
        {QStringLiteral("status"), m_status},
    };
    return KeyedArchive::write(kArchiveMagic, {}, keyed);
}

std::optional<HVFileDowningObject> HVFileDowningObject::initWithCoder(const QByteArray &archive)
{
    const auto keyed = KeyedArchive::read<QVariant>(archive, kArchiveMagic, {});
    // Bytes that cannot be read end here, before a record is built, so the caller does not get one
    // half filled.
    if (!keyed)
        return std::nullopt;
    HVFileDowningObject object;
    // toLongLong reads both the 64-bit sizes and the 32-bit ones of older archives.
    object.m_loadingSize = keyed->value(QStringLiteral("loadingSize")).toLongLong();
    // toLongLong also gives 0 for a value that is not a number, so a stored 0 and an unreadable
    // size look the same.
    object.m_loadedSize = keyed->value(QStringLiteral("loadedSize")).toLongLong();
    object.m_allSize = keyed->value(QStringLiteral("allSize")).toLongLong();
    object.m_name = keyed->value(QStringLiteral("name")).toString();
    object.m_type = keyed->value(QStringLiteral("type")).toString();
    object.m_path = keyed->value(QStringLiteral("path")).toString();
    object.m_status = keyed->value(QStringLiteral("status")).toString();
    return object;
}
