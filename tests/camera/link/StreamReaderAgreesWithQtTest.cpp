#include "HVJsonPaser.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

// The camera stream reader against Qt's own JSON parser, on generated streams
// and on the same streams damaged at random. What the reader should give is
// told from Qt alone: starting at each "{" in turn, the bytes from there either
// begin an object (taken whole, reading goes on after it) or do not (reading
// goes on from the next "{"). The reader differs from Qt only where Qt is more
// lenient than the JSON grammar (".5", "1.", "\x"), in nesting (deeper than
// ParsedJson::kMaxDepth: passed over whole), in numbers past the double's
// range, which Qt refuses and the reader keeps as infinity (or 0 below the
// smallest step), and in bytes that are not UTF-8: Qt refuses them where they
// stand, the reader passes over those inside a string and refuses the object
// that holds them once it closes, reading on from its next "{" as Qt does.
// Both keep raw control characters inside strings.

namespace {

constexpr int kNestingLevels = ParsedJson::kMaxDepth;

// One value in a comparable form: numbers as doubles (infinite past the
// largest finite one, 0 below the smallest normal one), null whatever Qt
// calls it.
QString canonical(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QStringLiteral("null");
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QString: {
        QString s = v.toString();
        s.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    }
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant &item : v.toList())
            items << canonical(item);
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case QMetaType::QVariantMap: {
        QStringList items;
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            items << canonical(it.key()) + QLatin1Char(':') + canonical(it.value());
        return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    default: {
        const double d = v.toDouble();
        if (std::abs(d) >= 1e308)
            return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
        if (std::abs(d) < 1e-300)
            return QStringLiteral("0");
        return QString::number(d, 'g', 17);
    }
    }
}

int nesting(const QVariant &v)
{
    int deepest = 0;
    if (v.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : v.toList())
            deepest = std::max(deepest, nesting(item));
        return deepest + 1;
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        for (const QVariant &item : v.toMap())
            deepest = std::max(deepest, nesting(item));
        return deepest + 1;
    }
    return 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Walks text as JSON from its first byte: calls onNumber(start, length) for
// each run of number bytes outside strings, and returns false when a string
// holds an escape that JSON does not have (Qt takes "\x" as "x").
template <typename F> bool lex(const QByteArray &text, F onNumber)
{
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (c == '"') {
                inString = false;
            } else if (c == '\\') {
                const char e = i + 1 < text.size() ? text.at(i + 1) : '\0';
                if (!QByteArray("\"\\/bfnrtu").contains(e))
                    return false;
                i += e == 'u' ? 5 : 1;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '-' || isDigit(c) || c == '.') {
            qsizetype end = i;
            while (end < text.size() && QByteArray("0123456789+-.eE").contains(text.at(end)))
                ++end;
            onNumber(i, end - i);
            i = end - 1;
        }
    }
    return true;
}

const QRegularExpression &jsonNumber()
{
    static const QRegularExpression re(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    return re;
}

// The bytes from a "{" as Qt is asked about them: numbers past the double's
// range, which Qt refuses, put in range with the same length and the same
// value once made canonical.
QByteArray withNumbersInRange(QByteArray text)
{
    lex(text, [&](qsizetype start, qsizetype length) {
        const QByteArray number = text.mid(start, length);
        bool ok = false;
        number.toDouble(&ok);
        if (ok || !jsonNumber().match(QString::fromLatin1(number)).hasMatch())
            return;
        const QByteArray sign = number.startsWith('-') ? "-" : "";
        const bool tiny = number.contains("e-") || number.contains("E-");
        const qsizetype fill = length - sign.size() - (tiny ? 2 : 5);
        const QByteArray inRange = tiny ? QByteArray(sign + "0." + QByteArray(fill, '0'))
                                        : QByteArray(sign + "1e" + QByteArray(fill, '0') + "308");
        text.replace(start, length, inRange);
    });
    return text;
}

// Qt's grammar is wider than JSON's in its numbers and escapes.
bool withinJsonGrammar(const QByteArray &object)
{
    bool ok = true;
    const bool escapes = lex(object, [&](qsizetype start, qsizetype length) {
        ok = ok && jsonNumber().match(QString::fromLatin1(object.mid(start, length))).hasMatch();
    });
    return escapes && ok;
}

// The length of a well-formed UTF-8 sequence at text[i] (RFC 3629), 0 when
// none starts there.
int utf8Length(const QByteArray &text, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return k < text.size() ? quint8(text.at(k)) : 0; };
    const quint8 lead = byte(i);
    int length = 0;
    quint8 low = 0x80;
    quint8 high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if (byte(i + k) < (k == 1 ? low : 0x80) || byte(i + k) > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// The stream with each byte that starts no UTF-8 sequence put as "#" (a
// character inside a string, no JSON outside one); bad tells where.
QByteArray withBadBytesMarked(const QByteArray &stream, QList<bool> *bad)
{
    QByteArray out = stream;
    bad->fill(false, stream.size());
    for (qsizetype i = 0; i < stream.size();) {
        if (quint8(stream.at(i)) < 0x80) {
            ++i;
            continue;
        }
        const int length = utf8Length(stream, i);
        if (length > 0) {
            i += length;
            continue;
        }
        out[i] = '#';
        (*bad)[i] = true;
        ++i;
    }
    return out;
}

// What the reader should give for a whole stream.
QStringList expectedObjects(const QByteArray &original)
{
    QList<bool> bad;
    const QByteArray stream = withBadBytesMarked(original, &bad);
    QStringList out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = stream.indexOf('{', from);
        if (start < 0)
            return out;
        from = start + 1;
        const QByteArray rest = withNumbersInRange(stream.mid(start));
        QJsonParseError error;
        QJsonDocument::fromJson(rest, &error);
        qsizetype end = rest.size();
        if (error.error == QJsonParseError::GarbageAtEnd)
            end = error.offset;
        else if (error.error != QJsonParseError::NoError)
            continue;
        while (end > 0 && QByteArray(" \t\r\n").contains(rest.at(end - 1)))
            --end;
        const QByteArray object = rest.left(end);
        const QVariant value = QJsonDocument::fromJson(object).toVariant();
        if (!withinJsonGrammar(object))
            continue;
        // Nested past the limit: passed over whole, whatever it holds.
        if (nesting(value) > kNestingLevels) {
            from = start + end;
            continue;
        }
        // Bytes that are not UTF-8 in it: refused, reading goes on inside.
        if (std::any_of(bad.cbegin() + start, bad.cbegin() + start + end, [](bool b) { return b; }))
            continue;
        from = start + end;
        out << canonical(value);
    }
}

// What the reader gives, the stream cut at the given places.
QStringList readObjects(const QByteArray &stream, QList<qsizetype> cuts, qint64 *bytesRead = nullptr)
{
    QStringList out;
    QByteArray buffer;
    HVJsonPaser::ScanState state;
    cuts << stream.size();
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        buffer.append(stream.mid(from, cut - from));
        from = cut;
        const auto result = HVJsonPaser::split(buffer, &state);
        buffer.remove(0, result.consumed);
        for (const ParsedJson &object : result.objects)
            out << canonical(object.toVariant());
    }
    if (bytesRead)
        *bytesRead = state.bytesRead;
    return out;
}

class StreamMaker
{
public:
    explicit StreamMaker(quint32 seed) : m_rng(seed) {}

    QByteArray stream()
    {
        QByteArray out;
        const int objects = 1 + int(m_rng.bounded(6));
        for (int i = 0; i < objects; ++i) {
            out += pick({"", " ", "\r\n", "x]", "}", "\"", "\xff", "[1,"});
            out += m_rng.bounded(12) == 0 ? deep() : object(0);
        }
        // Bytes no reading takes, in a string or out of one (after a
        // backslash left open, the first one is its escape), so every object
        // still open is settled.
        return out + pick({"", " "}) + "\\q\\q";
    }

    QByteArray mutated(QByteArray text)
    {
        const int edits = 1 + int(m_rng.bounded(4));
        for (int e = 0; e < edits && !text.isEmpty(); ++e) {
            const qsizetype at = qsizetype(m_rng.bounded(quint32(text.size())));
            switch (m_rng.bounded(4)) {
            case 0:
                text.remove(at, 1 + m_rng.bounded(3));
                break;
            case 1:
                text.insert(at, pick({"{", "}", "[", "]", "\"", ":", ",", "\\", " ", "\x01", "\xc3", "\x80", "\xff",
                                      "a", "{\"msg_id\":7}"}));
                break;
            case 2:
                text.insert(at, text.mid(at, 1 + m_rng.bounded(16)));
                break;
            default:
                if (at + 1 < text.size())
                    std::swap(text[at], text[at + 1]);
            }
        }
        return text;
    }

private:
    QByteArray pick(std::initializer_list<const char *> choices)
    {
        return QByteArray(*(choices.begin() + m_rng.bounded(quint32(choices.size()))));
    }

    QByteArray space() { return m_rng.bounded(4) == 0 ? pick({" ", "\t", "\n ", "\r\n"}) : QByteArray(); }

    QByteArray string()
    {
        QByteArray out = "\"";
        const int length = int(m_rng.bounded(8));
        for (int i = 0; i < length; ++i)
            out += pick({"a",
                         "Z",
                         " ",
                         "{",
                         "}",
                         "[",
                         ":",
                         ",",
                         "\\\"",
                         "\\\\",
                         "\\/",
                         "\\n",
                         "\\t",
                         "\\u00e9",
                         "\\ud83d\\ude00",
                         "\\ud800",
                         "\xc3\xa9",
                         "\xe4\xb8\xad",
                         "\xf0\x9f\x98\x80",
                         "\t",
                         "\x01"});
        return out + "\"";
    }

    QByteArray number()
    {
        switch (m_rng.bounded(6)) {
        case 0:
            return "0";
        case 1:
            return "-" + QByteArray::number(m_rng.bounded(100000));
        case 2:
            return QByteArray::number(m_rng.bounded(1000)) + "." + QByteArray::number(m_rng.bounded(1000));
        case 3:
            return QByteArray::number(1 + m_rng.bounded(9)) + pick({"e", "E"}) + pick({"", "+", "-"}) +
                   QByteArray::number(m_rng.bounded(30));
        case 4:
            return pick({"9223372036854775807", "-9223372036854775808", "18446744073709551616", "1e400", "-2e-400"});
        default:
            return QByteArray::number(m_rng.bounded(1u << 31));
        }
    }

    QByteArray value(int depth)
    {
        switch (m_rng.bounded(depth < 4 ? 7 : 5)) {
        case 0:
            return string();
        case 1:
            return number();
        case 2:
            return pick({"true", "false", "null"});
        case 3:
        case 4:
            return m_rng.bounded(2) ? string() : number();
        case 5:
            return object(depth + 1);
        default: {
            QByteArray out = "[" + space();
            const int items = int(m_rng.bounded(4));
            for (int i = 0; i < items; ++i)
                out += (i ? "," + space() : QByteArray()) + value(depth + 1) + space();
            return out + "]";
        }
        }
    }

    QByteArray object(int depth)
    {
        QByteArray out = "{" + space();
        const int members = int(m_rng.bounded(5));
        for (int i = 0; i < members; ++i)
            out += (i ? "," + space() : QByteArray()) + string() + space() + ":" + space() + value(depth) + space();
        return out + "}";
    }

    // Nesting around the limit, now and then left open.
    QByteArray deep()
    {
        const int levels = kNestingLevels - 3 + int(m_rng.bounded(8));
        QByteArray out;
        for (int i = 0; i < levels; ++i)
            out += m_rng.bounded(2) ? QByteArray("{\"k\":") : QByteArray("[");
        QByteArray close;
        for (qsizetype i = out.size() - 1; i >= 0; --i) {
            if (out.at(i) == '{')
                close += '}';
            else if (out.at(i) == '[')
                close += ']';
        }
        out = "{\"d\":" + out + "1" + close + "}";
        return m_rng.bounded(4) == 0 ? out.left(out.size() - 1 - m_rng.bounded(3)) : out;
    }

    QRandomGenerator m_rng;
};

} // namespace

TEST(StreamReaderAgreesWithQt, OnGeneratedAndDamagedStreamsHoweverCut)
{
    StreamMaker maker(20240633);
    QRandomGenerator cutter(5);
    int objects = 0;
    for (int round = 0; round < 400; ++round) {
        const QByteArray generated = maker.stream();
        const QByteArray stream = round % 4 == 0 ? generated : maker.mutated(generated);
        const QStringList expected = expectedObjects(stream);
        objects += expected.size();
        qint64 bytesRead = 0;
        const QStringList whole = readObjects(stream, {}, &bytesRead);
        ASSERT_EQ(whole, expected) << "round " << round << ": " << stream.toStdString();
        EXPECT_LE(bytesRead, 3 * stream.size()) << "round " << round;
        // Every single cut of a short stream, random pieces of any stream.
        QList<QList<qsizetype>> cuttings;
        if (stream.size() < 300) {
            for (qsizetype cut = 1; cut < stream.size(); ++cut)
                cuttings << QList<qsizetype>{cut};
        }
        for (int k = 0; k < 3; ++k) {
            QList<qsizetype> cuts;
            for (qsizetype pos = 1 + cutter.bounded(20); pos < stream.size(); pos += 1 + cutter.bounded(20))
                cuts << pos;
            cuttings << cuts;
        }
        for (const QList<qsizetype> &cuts : cuttings)
            ASSERT_EQ(readObjects(stream, cuts), whole) << "round " << round << ", cut at " << cuts.value(0);
    }
    // The streams exercise the reader rather than stopping at their first byte.
    EXPECT_GT(objects, 800);
}
