#include "FeedArchive.h"

#include <QCborValue>
#include <QMetaType>
#include <QVariant>
#include <QtEndian>

#include <cstring>

namespace {

// Walks one CBOR item in [pos, end) without building it. Recursion stops at
// kMaxDepth; every length and count is compared with the bytes left, never
// added to an offset first.
class CborWalk
{
public:
    explicit CborWalk(const QByteArray &bytes) : m_data(reinterpret_cast<const uchar *>(bytes.constData())) {}

    bool item(qint64 &pos, qint64 end, int depth)
    {
        if (++m_items > FeedArchive::kMaxItems)
            return fail(pos, QStringLiteral("more than %1 values").arg(FeedArchive::kMaxItems));
        const qint64 at = pos;
        int major = 0;
        quint64 argument = 0;
        if (!head(pos, end, &major, &argument))
            return false;
        switch (major) {
        case 0: // integers
        case 1:
        case 7: // simple values and floats, whose bytes head() took
            return true;
        case 2: // byte and text strings
        case 3:
            if (argument > quint64(end - pos))
                return fail(at, QStringLiteral("a string of %1 bytes beyond the bytes that follow").arg(argument));
            pos += qint64(argument);
            return true;
        case 4: // lists and maps: every value takes a byte at least
        case 5: {
            if (depth >= FeedArchive::kMaxDepth)
                return fail(at, QStringLiteral("values nested deeper than %1").arg(FeedArchive::kMaxDepth));
            const quint64 perEntry = major == 5 ? 2 : 1;
            if (argument > quint64(end - pos) / perEntry)
                return fail(at, QStringLiteral("a count of %1 beyond the bytes that follow").arg(argument));
            const qint64 values = qint64(argument * perEntry);
            for (qint64 i = 0; i < values; ++i) {
                if (!item(pos, end, depth + 1))
                    return false;
            }
            return true;
        }
        default: // 6, a tag: only encoded CBOR, which the lists are kept as
            if (depth >= FeedArchive::kMaxDepth)
                return fail(at, QStringLiteral("values nested deeper than %1").arg(FeedArchive::kMaxDepth));
            if (argument != quint64(QCborKnownTags::EncodedCbor))
                return fail(at, QStringLiteral("an unknown tag %1").arg(argument));
            return encoded(pos, end, depth + 1);
        }
    }

    QString error() const { return m_error; }

private:
    // The byte string after an encoded-CBOR tag, holding exactly one item.
    bool encoded(qint64 &pos, qint64 end, int depth)
    {
        const qint64 at = pos;
        int major = 0;
        quint64 length = 0;
        if (!head(pos, end, &major, &length))
            return false;
        if (major != 2)
            return fail(at, QStringLiteral("encoded CBOR that is no byte string"));
        if (length > quint64(end - pos))
            return fail(at, QStringLiteral("a string of %1 bytes beyond the bytes that follow").arg(length));
        const qint64 inner = pos + qint64(length);
        if (!item(pos, inner, depth))
            return false;
        if (pos != inner)
            return fail(pos, QStringLiteral("bytes after an encoded item"));
        return true;
    }

    // An item's first byte and the number it carries (a length, a count, a
    // tag or a value).
    bool head(qint64 &pos, qint64 end, int *major, quint64 *argument)
    {
        if (pos >= end)
            return fail(pos, QStringLiteral("a value cut short"));
        const uchar initial = m_data[pos++];
        *major = initial >> 5;
        const int info = initial & 0x1f;
        if (info < 24) {
            *argument = quint64(info);
            return true;
        }
        if (info > 27)
            return fail(pos - 1,
                        info == 31 ? QStringLiteral("an indefinite length") : QStringLiteral("a reserved head"));
        const qint64 width = qint64(1) << (info - 24);
        if (end - pos < width)
            return fail(pos - 1, QStringLiteral("a value cut short"));
        *argument = 0;
        for (qint64 i = 0; i < width; ++i)
            *argument = (*argument << 8) | m_data[pos++];
        return true;
    }

    bool fail(qint64 at, const QString &what)
    {
        m_error = QStringLiteral("byte %1: %2").arg(at).arg(what);
        return false;
    }

    const uchar *m_data;
    qint64 m_items = 0;
    QString m_error;
};

// Reads the values a JSON reply makes from a Qt 6.0 data stream: big-endian
// numbers, strings as UTF-16 with a byte count, a value as its type id, a
// null flag and its data.
class DataStreamRead
{
public:
    explicit DataStreamRead(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(bytes.size())
    {
    }

    bool map(QVariantMap *out, int depth)
    {
        if (depth >= FeedArchive::kMaxDepth)
            return fail(QStringLiteral("values nested deeper than %1").arg(FeedArchive::kMaxDepth));
        quint32 count = 0;
        // A key takes 4 bytes at least, its value 5.
        if (!number(&count) || !countFits(count, 9))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            QString key;
            QVariant value;
            if (!counted() || !string(&key) || !variant(&value, depth + 1))
                return false;
            out->insert(key, value);
        }
        return true;
    }

    bool atEnd() const { return m_pos == m_size; }
    QString error() const { return m_error; }

private:
    // One more value, a key or a list item.
    bool counted()
    {
        if (++m_items > FeedArchive::kMaxItems)
            return fail(QStringLiteral("more than %1 values").arg(FeedArchive::kMaxItems));
        return true;
    }

    bool variant(QVariant *out, int depth)
    {
        if (!counted())
            return false;
        quint32 type = 0;
        qint8 isNull = 0;
        if (!number(&type) || !number(&isNull))
            return false;
        switch (type) {
        case QMetaType::UnknownType:
            *out = QVariant();
            return true;
        case QMetaType::Nullptr:
            *out = QVariant::fromValue(nullptr);
            return true;
        case QMetaType::Bool:
            return scalar<qint8>(out, [](qint8 v) { return QVariant(v != 0); });
        case QMetaType::Int:
            return scalar<qint32>(out, [](qint32 v) { return QVariant(v); });
        case QMetaType::UInt:
            return scalar<quint32>(out, [](quint32 v) { return QVariant(v); });
        case QMetaType::LongLong:
            return scalar<qint64>(out, [](qint64 v) { return QVariant(qlonglong(v)); });
        case QMetaType::ULongLong:
            return scalar<quint64>(out, [](quint64 v) { return QVariant(qulonglong(v)); });
        case QMetaType::Double:
            return scalar<quint64>(out, [](quint64 bits) {
                double v = 0;
                std::memcpy(&v, &bits, sizeof v);
                return QVariant(v);
            });
        case QMetaType::QString: {
            QString text;
            if (!string(&text))
                return false;
            *out = text;
            return true;
        }
        case QMetaType::QVariantList: {
            if (depth >= FeedArchive::kMaxDepth)
                return fail(QStringLiteral("values nested deeper than %1").arg(FeedArchive::kMaxDepth));
            quint32 count = 0;
            if (!number(&count) || !countFits(count, 5))
                return false;
            QVariantList list;
            for (quint32 i = 0; i < count; ++i) {
                QVariant item;
                if (!variant(&item, depth + 1))
                    return false;
                list.append(item);
            }
            *out = list;
            return true;
        }
        case QMetaType::QVariantMap: {
            QVariantMap map;
            if (!this->map(&map, depth))
                return false;
            *out = map;
            return true;
        }
        default:
            return fail(QStringLiteral("a value of type %1").arg(type));
        }
    }

    template <typename T, typename Make> bool scalar(QVariant *out, Make make)
    {
        T value{};
        if (!number(&value))
            return false;
        *out = make(value);
        return true;
    }

    template <typename T> bool number(T *out)
    {
        if (m_size - m_pos < qint64(sizeof(T)))
            return fail(QStringLiteral("a value cut short"));
        *out = qFromBigEndian<T>(m_data + m_pos);
        m_pos += qint64(sizeof(T));
        return true;
    }

    bool string(QString *out)
    {
        quint32 bytes = 0;
        if (!number(&bytes))
            return false;
        if (bytes == 0xffffffffu) {
            *out = QString();
            return true;
        }
        if (bytes % 2 != 0 || bytes > quint64(m_size - m_pos))
            return fail(QStringLiteral("a string of %1 bytes beyond the bytes that follow").arg(bytes));
        out->resize(qsizetype(bytes / 2));
        for (qsizetype i = 0; i < out->size(); ++i)
            (*out)[i] = QChar(qFromBigEndian<quint16>(m_data + m_pos + 2 * i));
        m_pos += qint64(bytes);
        return true;
    }

    // A count of entries that each take minimum bytes at least.
    bool countFits(quint32 count, qint64 minimum)
    {
        if (count > quint64((m_size - m_pos) / minimum))
            return fail(QStringLiteral("a count of %1 beyond the bytes that follow").arg(count));
        return true;
    }

    bool fail(const QString &what)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("byte %1: %2").arg(m_pos).arg(what);
        return false;
    }

    const uchar *m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    qint64 m_items = 0;
    QString m_error;
};

QString tooLong(qint64 size)
{
    return QStringLiteral("%1 bytes, more than %2").arg(size).arg(FeedArchive::kMaxBytes);
}

} // namespace

QString FeedArchive::checkCbor(const QByteArray &bytes)
{
    if (bytes.size() > kMaxBytes)
        return tooLong(bytes.size());
    CborWalk walk(bytes);
    qint64 pos = 0;
    if (!walk.item(pos, bytes.size(), 0))
        return walk.error();
    if (pos != bytes.size())
        return QStringLiteral("byte %1: bytes after the archive").arg(pos);
    return QString();
}

std::optional<QVariantMap> FeedArchive::readDataStream(const QByteArray &bytes, QString *why)
{
    if (bytes.size() > kMaxBytes) {
        *why = tooLong(bytes.size());
        return std::nullopt;
    }
    DataStreamRead read(bytes);
    QVariantMap dictionary;
    if (!read.map(&dictionary, 0)) {
        *why = read.error();
        return std::nullopt;
    }
    if (!read.atEnd()) {
        *why = QStringLiteral("bytes after the archive");
        return std::nullopt;
    }
    return dictionary;
}
