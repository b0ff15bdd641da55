/*
 * Decodes big-endian values from a byte array by moving one position forward, checking each length
 * and count against the bytes left before using it. Fixed-size values, lengths and counts all pass
 * through number(), which refuses once an error is set, so the first failure stops everything
 * after it. Lists and maps recurse through variant() and map(), sharing one depth and one running
 * total of values.
 */
#include "BoundedDataStream.h"

#include <QMetaType>
#include <QStringList>
#include <QVariantList>
#include <QtEndian>

#include <cstring>

// m_data points into m_bytes, so m_bytes must stay declared before it in the class, as members are
// initialised in that order.
BoundedDataStream::BoundedDataStream(const QByteArray &bytes, QDataStream::Version version)
    : m_bytes(bytes), m_data(reinterpret_cast<const uchar *>(m_bytes.constData())), m_size(m_bytes.size()),
      m_nullFlag(version >= QDataStream::Qt_4_2)
{
    // The error set here makes the first read fail, so oversized input is never decoded.
    if (m_size > kMaxBytes)
        fail(QStringLiteral("%1 bytes, more than %2").arg(m_size).arg(kMaxBytes));
}

template <typename T> bool BoundedDataStream::number(T *out)
{
    if (!m_error.isEmpty())
        return false;
    if (m_size - m_pos < qint64(sizeof(T)))
        return fail(QStringLiteral("a value cut short"));
    *out = qFromBigEndian<T>(m_data + m_pos);
    // Moves only on success; a value cut short leaves the position at its start.
    m_pos += qint64(sizeof(T));
    return true;
}

bool BoundedDataStream::read(quint32 *out)
{
    return number(out);
}

bool BoundedDataStream::read(qint32 *out)
{
    return number(out);
}

bool BoundedDataStream::read(QString *out)
{
    quint32 bytes = 0;
    if (!number(&bytes))
        return false;
    // This length marks a null string, as opposed to an empty one of length 0. It must be tested
    // first: being odd and huge, it would be refused below.
    if (bytes == 0xffffffffu) {
        *out = QString();
        return true;
    }
    // The length is in bytes, two for each UTF-16 unit, so 6 means three units. Checking it before
    // resize() keeps the allocation within the bytes really there.
    if (bytes % 2 != 0 || bytes > quint64(m_size - m_pos))
        return fail(QStringLiteral("a string of %1 bytes beyond the bytes that follow").arg(bytes));
    out->resize(qsizetype(bytes / 2));
    for (qsizetype i = 0; i < out->size(); ++i)
        (*out)[i] = QChar(qFromBigEndian<quint16>(m_data + m_pos + 2 * i));
    m_pos += qint64(bytes);
    return true;
}

bool BoundedDataStream::read(QByteArray *out)
{
    quint32 bytes = 0;
    if (!number(&bytes))
        return false;
    if (bytes == 0xffffffffu) {
        *out = QByteArray();
        return true;
    }
    if (bytes > quint64(m_size - m_pos))
        return fail(QStringLiteral("bytes of %1 beyond the bytes that follow").arg(bytes));
    *out = QByteArray(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(bytes));
    m_pos += qint64(bytes);
    return true;
}

bool BoundedDataStream::read(QVariant *out)
{
    return variant(out);
}

bool BoundedDataStream::read(QVariantMap *out)
{
    return map(out);
}

// One more value, a key or a list item.
bool BoundedDataStream::counted()
{
    // The total runs over the whole stream, not per container: a map of three numbers costs six,
    // three keys and three values.
    if (++m_items > kMaxItems)
        return fail(QStringLiteral("more than %1 values").arg(kMaxItems));
    return true;
}

// One level deeper, for a list or a map; the caller leaves it again.
bool BoundedDataStream::enter()
{
    // A refused call leaves the depth unchanged, so the caller must return without lowering it.
    if (m_depth >= kMaxDepth)
        return fail(QStringLiteral("values nested deeper than %1").arg(kMaxDepth));
    ++m_depth;
    return true;
}

// A count of entries that each take minimum bytes at least.
bool BoundedDataStream::countFits(quint32 count, qint64 minimum)
{
    // Dividing avoids a product that could overflow. With 90 bytes left and a minimum of 9, a
    // count of 10 passes and 11 is refused before the loop starts.
    if (count > quint64((m_size - m_pos) / minimum))
        return fail(QStringLiteral("a count of %1 beyond the bytes that follow").arg(count));
    return true;
}

bool BoundedDataStream::map(QVariantMap *out)
{
    if (!enter())
        return false;
    quint32 count = 0;
    // A key takes 4 bytes at least, its value 4 (its type) and the null flag.
    bool ok = number(&count) && countFits(count, m_nullFlag ? 9 : 8);
    // A repeated key replaces the earlier value. Entries go straight into *out, so after a failure
    // it may hold those read so far; only a true result makes it usable.
    for (quint32 i = 0; ok && i < count; ++i) {
        QString key;
        QVariant value;
        ok = counted() && read(&key) && variant(&value);
        if (ok)
            out->insert(key, value);
    }
    // Reached on failure too, which is why the loop ends through ok instead of returning.
    --m_depth;
    return ok;
}

bool BoundedDataStream::variant(QVariant *out)
{
    if (!counted())
        return false;
    quint32 type = 0;
    qint8 isNull = 0;
    // The null flag is read only to step over it; the data after it is decoded whatever it says.
    if (!number(&type) || (m_nullFlag && !number(&isNull)))
        return false;
    // The first argument matters only for its type, which sets how many bytes number() takes:
    // qint8(0) takes one, quint64(0) eight.
    auto scalar = [this, out](auto value, auto make) {
        if (!number(&value))
            return false;
        *out = make(value);
        return true;
    };
    switch (type) {
    case QMetaType::UnknownType:
        *out = QVariant();
        return true;
    case QMetaType::Nullptr:
        *out = QVariant::fromValue(nullptr);
        return true;
    case QMetaType::Bool:
        return scalar(qint8(0), [](qint8 v) { return QVariant(v != 0); });
    case QMetaType::Int:
        return scalar(qint32(0), [](qint32 v) { return QVariant(v); });
    case QMetaType::UInt:
        return scalar(quint32(0), [](quint32 v) { return QVariant(v); });
    case QMetaType::LongLong:
        return scalar(qint64(0), [](qint64 v) { return QVariant(qlonglong(v)); });
    case QMetaType::ULongLong:
        return scalar(quint64(0), [](quint64 v) { return QVariant(qulonglong(v)); });
    case QMetaType::Double:
        // Read as an integer so that the byte order is put right first, then copied bit for bit:
        // 0x3FF0000000000000 becomes 1.0.
        return scalar(quint64(0), [](quint64 bits) {
            double v = 0;
            std::memcpy(&v, &bits, sizeof v);
            return QVariant(v);
        });
    case QMetaType::QString: {
        QString text;
        if (!read(&text))
            return false;
        *out = text;
        return true;
    }
    case QMetaType::QByteArray: {
        QByteArray bytes;
        if (!read(&bytes))
            return false;
        *out = bytes;
        return true;
    }
    // Strings can't nest, so no level is entered. Each item takes at least its 4-byte length, and
    // is counted here because read() doesn't count.
    case QMetaType::QStringList: {
        quint32 count = 0;
        if (!number(&count) || !countFits(count, 4))
            return false;
        QStringList list;
        for (quint32 i = 0; i < count; ++i) {
            QString item;
            if (!counted() || !read(&item))
                return false;
            list.append(item);
        }
        *out = list;
        return true;
    }
    case QMetaType::QVariantList: {
        if (!enter())
            return false;
        quint32 count = 0;
        // The smallest item is a 4-byte type plus the null flag, if there is one. variant() counts
        // each item itself.
        bool ok = number(&count) && countFits(count, m_nullFlag ? 5 : 4);
        QVariantList list;
        for (quint32 i = 0; ok && i < count; ++i) {
            QVariant item;
            ok = variant(&item);
            if (ok)
                list.append(item);
        }
        --m_depth;
        if (ok)
            *out = list;
        return ok;
    }
    case QMetaType::QVariantMap: {
        // Filled apart from *out, which stays untouched if the nested map fails. The local name
        // hides the method, hence this->map.
        QVariantMap map;
        if (!this->map(&map))
            return false;
        *out = map;
        return true;
    }
    default:
        // The size of an unknown type's data can't be told, so it can't be skipped to reach the
        // next value.
        return fail(QStringLiteral("a value of type %1").arg(type));
    }
}

bool BoundedDataStream::fail(const QString &what)
{
    // Keeps the first error only. The position is where reading stood: a bad string length at byte
    // 0 is reported as "byte 4", since the length itself was already taken.
    if (m_error.isEmpty())
        m_error = QStringLiteral("byte %1: %2").arg(m_pos).arg(what);
    return false;
}
