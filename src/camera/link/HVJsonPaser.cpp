/*
 * Cuts a byte stream into JSON objects and turns them into the maps and integers that callers use.
 * split walks from one "{" to the next, lets ParsedJson::readObject read from there and decides
 * from its verdict where scanning goes on; replyMap then converts one object at a time. Between
 * calls the ScanState carries the open object and the stream offsets of braces already known to
 * fail, so the caller has to drop exactly the consumed bytes and append new ones behind the rest
 * before it passes the same state again.
 */
#include "HVJsonPaser.h"

#include <QMetaType>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

void registerListConversion()
{
    // The static initialiser registers the converter once per process. It has to be in place
    // before a reader calls toList() on a ParsedJson held in a QVariant.
    static const bool registered =
        QMetaType::registerConverter<ParsedJson, QVariantList>([](const ParsedJson &v) { return v.toVariantList(); });
    Q_UNUSED(registered);
}

// Leading integer of a text: optional blanks, an optional sign, digits.
bool leadingInteger(const QString &text, qint64 *out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    const qsizetype firstDigit = i;
    // Accumulate as a negative number so that INT64_MIN fits.
    qint64 value = 0;
    bool saturated = false;
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        const int digit = text.at(i).unicode() - '0';
        if (!saturated) {
            // Division truncates toward zero, so this tests value * 10 - digit < kMin without
            // overflowing. With value at -922337203685477580 the digit 8 still fits and gives
            // kMin, while 9 saturates.
            if (value < (kMin + digit) / 10)
                saturated = true;
            else
                value = value * 10 - digit;
        }
        ++i;
    }
    // Blanks or a sign alone are no number; *out stays untouched.
    if (i == firstDigit)
        return false;
    // Negating kMin would overflow, so "9223372036854775808" without a minus sign ends at
    // 9223372036854775807.
    if (saturated)
        *out = negative ? kMin : std::numeric_limits<qint64>::max();
    else if (negative)
        *out = value;
    else
        *out = value == kMin ? std::numeric_limits<qint64>::max() : -value;
    return true;
}

bool integerOf(const QVariant &value, qint64 *out)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
        *out = value.toLongLong();
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar: {
        const qulonglong v = value.toULongLong();
        *out = v > qulonglong(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(v);
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isnan(d))
            return false;
        // Casting a double outside the qint64 range is undefined, so both ends are clamped first.
        // The cast drops the fraction: 3.9 becomes 3 and -3.9 becomes -3.
        if (d >= 9.2233720368547758e18)
            *out = std::numeric_limits<qint64>::max();
        else if (d <= -9.2233720368547758e18)
            *out = std::numeric_limits<qint64>::min();
        else
            *out = qint64(d);
        return true;
    }
    case QMetaType::QString:
        return leadingInteger(value.toString(), out);
    case QMetaType::QByteArray:
        return leadingInteger(QString::fromUtf8(value.toByteArray()), out);
    // Booleans, nulls, lists and maps count as holding no integer, so callers get their fallback.
    default:
        return false;
    }
}

} // namespace

// Splits without a kept state, so an object still open at the end of data is left out, as are
// refused and damaged ones.
QList<QVariantMap> HVJsonPaser::paserData(const QByteArray &data)
{
    QList<QVariantMap> maps;
    for (const ParsedJson &object : split(data).objects)
        maps.append(replyMap(object));
    return maps;
}

QVariantMap HVJsonPaser::replyMap(const ParsedJson &object)
{
    registerListConversion();
    QVariantMap map;
    bool listParam = false;
    for (const auto &[key, value] : object.members()) {
        // A repeated name keeps its last value, as in the object's own lookups.
        if (key == QLatin1String("param"))
            listParam = value.isArray();
        if (value.isArray() && (key == QLatin1String(kListingKey) || key == QLatin1String("param"))) {
            map.insert(key, QVariant::fromValue(value));
            continue;
        }
        map.insert(key, value.toVariant());
    }
    // Lists of one-member objects (all settings) carry meaning in member
    // order, which a map loses: keep the text.
    if (listParam)
        map.insert(QLatin1String(kReplyTextKey), object.text());
    return map;
}

namespace {

// The name an entry of a listing or of the settings is known by: the first
// member's name of an object ({"name": value}), its bytes that are not UTF-8
// written \xNN, at most kLongest bytes of it.
QString entryName(const QByteArray &entry)
{
    constexpr qsizetype kLongest = 255;
    qsizetype i = 0;
    while (i < entry.size() && entry.at(i) != '"')
        ++i;
    if (!entry.startsWith('{') || i >= entry.size())
        return QStringLiteral("(an entry that is not an object)");
    QByteArray name;
    for (++i; i < entry.size() && entry.at(i) != '"' && name.size() < kLongest; ++i) {
        const char c = entry.at(i);
        if (quint8(c) < 0x80) {
            name += c;
            // An escape is copied as a pair, so an escaped quote does not end the name; escapes
            // stay as written.
            if (c == '\\' && i + 1 < entry.size())
                name += entry.at(++i);
            continue;
        }
        const int length = ParsedJson::utf8SequenceLength(entry.constData() + i, entry.size() - i);
        if (length > 0) {
            name += entry.mid(i, length);
            // The loop's own ++i steps over the last byte of the sequence.
            i += length - 1;
        } else {
            // A lone byte 0xE9 comes out as the four characters \xe9.
            name += "\\x" + QByteArray::number(quint8(c), 16).rightJustified(2, '0');
        }
    }
    return QString::fromUtf8(name);
}

// Whether the object at this stream offset is known to fail (it was open
// around a damaged byte). Offsets are asked in rising order.
bool knownDamaged(HVJsonPaser::ScanState &s, qint64 at)
{
    bool known = false;
    // Every run's cursor has to move, so there is no early exit. Cursors only go forward: with
    // starts 10 and 25, asking for 25 skips 10 for good, which is why offsets must rise.
    for (HVJsonPaser::ScanState::Damaged &run : s.damaged) {
        while (run.next < run.starts.size() && run.starts[run.next] < at)
            ++run.next;
        if (run.next < run.starts.size() && run.starts[run.next] == at)
            known = true;
    }
    s.damaged.erase(
        std::remove_if(s.damaged.begin(), s.damaged.end(),
                       [](const HVJsonPaser::ScanState::Damaged &run) { return run.next >= run.starts.size(); }),
        s.damaged.end());
    return known;
}

} // namespace

ParsedJson HVJsonPaser::withoutEntriesThatAreNotUtf8(const ParsedJson &refused, QStringList *leftOut)
{
    QList<QByteArray> entries;
    const ParsedJson readable = refused.withoutElementsThatAreNotUtf8(
        {QLatin1String(kListingKey), QLatin1String("param")}, leftOut ? &entries : nullptr);
    // leftOut is touched only when the shortened reply is valid; otherwise the caller's list stays
    // as it was.
    if (readable.isValid() && leftOut) {
        for (const QByteArray &entry : entries)
            leftOut->append(entryName(entry));
    }
    return readable;
}

HVJsonPaser::SplitResult HVJsonPaser::split(const QByteArray &buffer, ScanState *stateIn, qsizetype maxObjectSize,
                                            int maxObjects, qsizetype maxScanBytes)
{
    ScanState local;
    ScanState &s = stateIn ? *stateIn : local;
    SplitResult result;
    const char *p = buffer.constData();
    const qsizetype n = buffer.size();
    qsizetype i = qBound(qsizetype(0), s.pos, n);
    const qsizetype scanFrom = i;
    // A kept start beyond this buffer, or a reading without a start, does not fit the bytes given,
    // so the scan begins afresh.
    if (s.start >= n || (s.start < 0 && s.reading)) {
        s.start = -1;
        s.reading.reset();
    }
    std::vector<quint32> openAtFault;
    for (;;) {
        if (s.start < 0) {
            // Both limits are tested only between objects, so one long object may run past
            // maxScanBytes.
            if ((maxObjects > 0 && result.objects.size() + result.refused.size() >= maxObjects) ||
                (maxScanBytes > 0 && i - scanFrom >= maxScanBytes)) {
                result.more = i < n;
                break;
            }
            // Outside any object: stray bytes, white space and unmatched
            // closing brackets go.
            const void *brace = i < n ? std::memchr(p + i, '{', size_t(n - i)) : nullptr;
            if (!brace) {
                i = n;
                break;
            }
            const qsizetype at = static_cast<const char *>(brace) - p;
            if (knownDamaged(s, s.offset + at)) {
                i = at + 1;
                continue;
            }
            // An object opens with a name or closes at once: a "{" followed by
            // anything else fails at that byte (the cheap way, for floods).
            qsizetype next = at + 1;
            // If only white space follows up to the end of the buffer, the brace still counts as a
            // possible object and waits for more bytes.
            while (next < n && (p[next] == ' ' || p[next] == '\t' || p[next] == '\n' || p[next] == '\r'))
                ++next;
            if (next < n && p[next] != '"' && p[next] != '}') {
                s.bytesRead += next - at;
                i = at + 1;
                continue;
            }
            s.start = at;
            s.readTo = 0;
        }
        // One byte beyond the limit is enough to tell sizes apart. With a limit of 10, an object
        // closing at byte 10 is kept and one closing at byte 11 is skipped; one still open waits
        // while 10 bytes or fewer are there and is dropped at 11.
        const qsizetype length = qMin(n - s.start, maxObjectSize + 1);
        ParsedJson object;
        qsizetype used = 0;
        openAtFault.clear();
        const ParsedJson::Progress progress =
            ParsedJson::readObject(p + s.start, length, s.reading, &object, &used, &openAtFault);
        // used counts from the object's first byte, so only the part beyond the previous call's
        // readTo is new.
        s.bytesRead += qMax(qsizetype(0), used - s.readTo);
        s.readTo = used;
        if (progress == ParsedJson::Progress::NeedsMore && n - s.start <= maxObjectSize)
            break; // all JSON so far: wait for the rest, however long it takes
        // Each case sets i to where scanning resumes; its break leaves only the switch, and the
        // object is then closed by resetting s.start.
        switch (progress) {
        case ParsedJson::Progress::Complete:
            if (used <= maxObjectSize)
                result.objects.append(std::move(object));
            i = s.start + used;
            break;
        case ParsedJson::Progress::OverDeep:
            i = s.start + used;
            break;
        case ParsedJson::Progress::Refused:
            // The current size of objects records the place: 2 means that two complete objects
            // came before it.
            if (used <= maxObjectSize)
                result.refused.append({result.objects.size(), std::move(object)});
            [[fallthrough]];
        case ParsedJson::Progress::Invalid: {
            if (progress == ParsedJson::Progress::Invalid)
                result.damaged.append({result.objects.size(), s.start, qMin(used, n - s.start)});
            // The objects open around the damaged byte fail there too.
            std::sort(openAtFault.begin(), openAtFault.end());
            ScanState::Damaged run;
            // Offsets count from the object's first byte, so 0 is the object itself, already dealt
            // with. The rest are kept as stream offsets, which outlast the caller's drop: offset
            // 1000, start 20 and open 5 give 1025, and once 21 bytes are dropped the same brace is
            // 1021 + 4.
            for (const quint32 open : openAtFault) {
                if (open > 0 && (run.starts.empty() || run.starts.back() != s.offset + s.start + open))
                    run.starts.push_back(s.offset + s.start + open);
            }
            if (!run.starts.empty())
                s.damaged.push_back(std::move(run));
            i = s.start + 1;
            break;
        }
        case ParsedJson::Progress::NeedsMore:
            // Never closes within reason: dropped with everything it holds.
            s.reading.reset();
            i = s.start + length;
            break;
        }
        s.start = -1;
    }
    // An open object keeps its bytes in the buffer; otherwise everything scanned goes. For
    // {"a":1}{"b" consumed is 7, and the next call finds the open object at 0.
    const qsizetype consumed = s.start >= 0 ? s.start : i;
    result.consumed = consumed;
    s.pos = i - consumed;
    if (s.start >= 0) {
        s.start = 0;
        s.pos = 0;
    }
    s.offset += consumed;
    return result;
}

qint64 HVJsonPaser::integerValue(const QVariant &value, qint64 fallback)
{
    qint64 out = 0;
    return integerOf(value, &out) ? out : fallback;
}

int HVJsonPaser::intValue(const QVariant &value, int fallback)
{
    qint64 out = 0;
    if (!integerOf(value, &out))
        return fallback;
    // Clamps instead of wrapping: "3000000000" gives 2147483647.
    return int(qBound(qint64(std::numeric_limits<int>::min()), out, qint64(std::numeric_limits<int>::max())));
}

bool HVJsonPaser::hasInteger(const QVariant &value)
{
    // Lets a caller tell a real 0 from a value without a number, which integerValue's default
    // fallback cannot.
    qint64 out = 0;
    return integerOf(value, &out);
}
