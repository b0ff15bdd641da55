#include "HVJsonPaser.h"

#include <QMetaType>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

quint64 load8(const char *p)
{
    quint64 word;
    std::memcpy(&word, p, 8);
    return word;
}

// True when one of the eight bytes of word is one of cs.
template <typename... C> bool hasAnyOf(quint64 word, C... cs)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHighs = 0x8080808080808080ULL;
    quint64 found = 0;
    for (const char c : {cs...}) {
        const quint64 x = word ^ (kOnes * quint8(c));
        found |= (x - kOnes) & ~x;
    }
    return found & kHighs;
}

void registerListConversion()
{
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
            if (value < (kMin + digit) / 10)
                saturated = true;
            else
                value = value * 10 - digit;
        }
        ++i;
    }
    if (i == firstDigit)
        return false;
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
    default:
        return false;
    }
}

} // namespace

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
        if (value.isArray() && key == QLatin1String(kListingKey)) {
            map.insert(key, QVariant::fromValue(value));
            continue;
        }
        // A repeated name keeps its last value, as in the object's own lookups.
        if (key == QLatin1String("param"))
            listParam = value.isArray();
        map.insert(key, value.toVariant());
    }
    // Lists of one-member objects (all settings) carry meaning in member
    // order, which a map loses: keep the text.
    if (listParam)
        map.insert(QLatin1String(kReplyTextKey), object.text());
    return map;
}

HVJsonPaser::SplitResult HVJsonPaser::split(const QByteArray &buffer, ScanState *stateIn, qsizetype maxObjectSize,
                                            int maxObjects)
{
    ScanState local;
    ScanState &s = stateIn ? *stateIn : local;
    SplitResult result;
    const char *p = buffer.constData();
    const qsizetype n = buffer.size();
    qsizetype i = qBound(qsizetype(0), s.pos, n);
    if (s.depth <= 0 || s.start < 0 || s.start > i) {
        s.depth = 0;
        s.start = -1;
        s.inString = false;
        s.escape = false;
        s.reading.reset();
    }
    qsizetype consumed = 0;

    // Reads the object opening at s.start as far as the bytes go. False when
    // it is cut off or damaged: then it is scanned brace by brace from its
    // first byte, and read whole once it closes (or dropped).
    auto readOpenObject = [&] {
        const qsizetype length = qMin(n - s.start, maxObjectSize + 1);
        ParsedJson object;
        qsizetype used = 0;
        switch (ParsedJson::readObject(p + s.start, length, s.reading, &object, &used)) {
        case ParsedJson::Progress::Complete:
            if (used > maxObjectSize)
                break;
            result.objects.append(std::move(object));
            i = s.start + used;
            consumed = i;
            s.depth = 0;
            s.start = -1;
            return true;
        case ParsedJson::Progress::NeedsMore:
            if (length < n - s.start)
                break; // valid so far, but too long: the scan drops it
            // Every byte so far is JSON: the next bytes go on from here.
            s.depth = 1;
            i = n;
            return true;
        case ParsedJson::Progress::Invalid:
            break;
        }
        s.reading.reset();
        s.depth = 1;
        s.inString = false;
        s.escape = false;
        i = s.start + 1;
        return false;
    };

    while (i < n) {
        if (s.reading) {
            if (readOpenObject() && s.depth == 0 && maxObjects > 0 && result.objects.size() >= maxObjects)
                break;
            continue;
        }
        if (s.depth == 0) {
            // Outside any object: skip to the next opening brace. Stray bytes,
            // white space and unmatched closing braces go.
            const void *brace = std::memchr(p + i, '{', size_t(n - i));
            if (!brace) {
                i = n;
                consumed = n;
                break;
            }
            i = static_cast<const char *>(brace) - p;
            // Read each object straight from its brace, in one pass over its
            // bytes however many reads bring them.
            s.start = i;
            if (readOpenObject() && s.depth == 0 && maxObjects > 0 && result.objects.size() >= maxObjects)
                break;
            continue;
        }
        // Plain bytes are skipped in tight loops, never past the size limit.
        const qsizetype stop = qMin(n, s.start + maxObjectSize + 1);
        if (s.inString && !s.escape) {
            while (stop - i >= 8 && !hasAnyOf(load8(p + i), '"', '\\'))
                i += 8;
            while (i < stop && p[i] != '"' && p[i] != '\\')
                ++i;
        } else if (!s.inString) {
            while (stop - i >= 8 && !hasAnyOf(load8(p + i), '"', '{', '}'))
                i += 8;
            while (i < stop && p[i] != '"' && p[i] != '{' && p[i] != '}')
                ++i;
        }
        if (i - s.start > maxObjectSize) {
            // Never closes within reason: drop what was scanned and look for
            // the next object after it.
            s.depth = 0;
            s.start = -1;
            s.inString = false;
            s.escape = false;
            consumed = i;
            continue;
        }
        if (i == n)
            break;
        const char c = p[i];
        if (s.inString) {
            if (s.escape)
                s.escape = false;
            else if (c == '\\')
                s.escape = true;
            else if (c == '"')
                s.inString = false;
        } else if (c == '"') {
            s.inString = true;
        } else if (c == '{') {
            ++s.depth;
        } else if (c == '}') {
            if (--s.depth == 0) {
                ParsedJson object;
                if (ParsedJson::parseObject(p + s.start, i + 1 - s.start, &object)) {
                    result.objects.append(std::move(object));
                    s.start = -1;
                    consumed = i + 1;
                } else {
                    // A damaged object (a stray quote can swallow the start of
                    // the objects after it) costs only itself: look again from
                    // the next opening brace after its own.
                    i = s.start + 1;
                    consumed = i;
                    s.start = -1;
                    s.inString = false;
                    s.escape = false;
                    continue;
                }
                if (maxObjects > 0 && result.objects.size() >= maxObjects) {
                    ++i;
                    break;
                }
            }
        }
        ++i;
        if (s.depth > 0 && i - s.start > maxObjectSize) {
            // Never closes within reason: drop what was scanned and look for
            // the next object after it.
            s.depth = 0;
            s.start = -1;
            s.inString = false;
            s.escape = false;
            consumed = i;
        }
    }
    result.more = i < n;
    if (s.depth == 0) {
        consumed = i;
    } else if (s.start > consumed) {
        consumed = s.start;
    }
    result.consumed = consumed;
    s.pos = i - consumed;
    if (s.start >= 0)
        s.start -= consumed;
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
    return int(qBound(qint64(std::numeric_limits<int>::min()), out, qint64(std::numeric_limits<int>::max())));
}

bool HVJsonPaser::hasInteger(const QVariant &value)
{
    qint64 out = 0;
    return integerOf(value, &out);
}
