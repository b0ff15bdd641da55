/*
 * Checks archived bytes against fixed bounds before their values are handed on. For CBOR, a
 * CborWalk moves one offset through the bytes: item() reads a head, then skips or recurses into
 * what it announces, and the walk has to stop exactly at the last byte. The first failure stores
 * its message in the walk, and false unwinds through the levels above. A data stream is parsed by
 * BoundedDataStream instead, between the same checks on total length and trailing bytes.
 */
#include "FeedArchive.h"

#include "BoundedDataStream.h"

#include <QCborValue>
#include <QVariant>

namespace {

// Walks one CBOR item in [pos, end) without building it. Recursion stops at
// kMaxDepth; every length and count is compared with the bytes left, never
// added to an offset first.
class CborWalk
{
public:
    explicit CborWalk(const QByteArray &bytes) : m_data(reinterpret_cast<const uchar *>(bytes.constData())) {}

    // On success pos stands just past the item, nested contents included. depth counts the lists,
    // maps and tags already open around it, so the outermost item comes with 0.
    bool item(qint64 &pos, qint64 end, int depth)
    {
        // Counted over the whole walk, not per container; a tag and the item encoded inside it
        // count as two.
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
            // pos never passes end, so the difference is not negative and survives the unsigned
            // cast. Passing this also means argument fits the signed addition below.
            if (argument > quint64(end - pos))
                return fail(at, QStringLiteral("a string of %1 bytes beyond the bytes that follow").arg(argument));
            pos += qint64(argument);
            return true;
        case 4: // lists and maps: every value takes a byte at least
        case 5: {
            if (depth >= FeedArchive::kMaxDepth)
                return fail(at, QStringLiteral("values nested deeper than %1").arg(FeedArchive::kMaxDepth));
            const quint64 perEntry = major == 5 ? 2 : 1;
            // Dividing the bytes left avoids doubling an unchecked count: a map claiming 2^63
            // pairs would wrap to 0 values. With 11 bytes left, at most 5 pairs pass.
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
            // A tag uses up a level as a list does, so encoded items wrapped in one another also
            // reach kMaxDepth.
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
        // The string's end becomes the inner item's limit, so a length inside it cannot reach into
        // the bytes of the next item.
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
        // For example, 0xa2 splits into major type 5 and 2: a map of two pairs.
        const int info = initial & 0x1f;
        if (info < 24) {
            *argument = quint64(info);
            return true;
        }
        if (info > 27)
            return fail(pos - 1,
                        info == 31 ? QStringLiteral("an indefinite length") : QStringLiteral("a reserved head"));
        // Values 24 to 27 announce 1, 2, 4 or 8 more bytes, highest first: 0x59 0x01 0x00 is a
        // byte string of 256 bytes.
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

    // Borrowed from the caller's array, which has to outlive the walk unchanged.
    const uchar *m_data;
    qint64 m_items = 0;
    QString m_error;
};

QString tooLong(qint64 size)
{
    return QStringLiteral("%1 bytes, more than %2").arg(size).arg(FeedArchive::kMaxBytes);
}

} // namespace

// Empty input is refused too: head() finds no first byte and reports a value cut short at byte 0.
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

// why must not be null; it is written only when the bytes are refused.
std::optional<QVariantMap> FeedArchive::readDataStream(const QByteArray &bytes, QString *why)
{
    if (bytes.size() > kMaxBytes) {
        *why = tooLong(bytes.size());
        return std::nullopt;
    }
    BoundedDataStream read(bytes);
    QVariantMap dictionary;
    if (!read.read(&dictionary)) {
        *why = read.error();
        return std::nullopt;
    }
    if (!read.atEnd()) {
        *why = QStringLiteral("bytes after the archive");
        return std::nullopt;
    }
    return dictionary;
}
