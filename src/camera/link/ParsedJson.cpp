#include "ParsedJson.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

// One token per value and per member name. Strings and numbers are byte spans
// of the text; containers span their brackets and are followed by their
// contents (an object: name, value, name, value ...).
struct ParsedJsonToken
{
    quint32 begin;  // first byte: a string's first byte inside the quotes, a container's bracket
    quint32 length; // bytes from begin (a string's without the closing quote)
    quint32 next;   // the index after this value and everything inside it
    ParsedJson::Kind kind;
    quint8 flags; // String: kEscaped; Bool: the value; Number: kIntegral; Array, Object: kUnread
};

struct ParsedJsonDocument
{
    QByteArray text;
    std::vector<ParsedJsonToken> tokens;
};

namespace {

constexpr quint8 kEscaped = 1;
constexpr quint8 kIntegral = 1;
// A container whose contents were checked but not recorded: read on demand.
constexpr quint8 kUnread = 1;
// No sentinel index is a token's: the container holding it is not recorded.
constexpr quint32 kNotRecorded = std::numeric_limits<quint32>::max();

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// True when one of the eight bytes is a quote, a backslash or not ASCII.
bool hasQuoteBackslashOrHigh(quint64 word)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHighs = 0x8080808080808080ULL;
    const quint64 quote = word ^ (kOnes * quint64('"'));
    const quint64 slash = word ^ (kOnes * quint64('\\'));
    return (((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | word) & kHighs;
}

// The length of the UTF-8 sequence at s (RFC 3629: no overlong forms, no
// surrogates, nothing past U+10FFFF); 0 when the bytes end inside a sequence
// that is valid so far, -1 when it is not UTF-8.
int utf8SequenceLength(const char *s, qsizetype available)
{
    const auto lead = quint8(s[0]);
    int length = 0;
    quint8 low = 0x80; // the second byte's range
    quint8 high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        if (k >= available)
            return 0;
        const auto byte = quint8(s[k]);
        if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF))
            return -1;
    }
    return length;
}

// Whether every byte from 0x80 up belongs to a UTF-8 sequence.
bool isUtf8(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (quint8(p[i]) < 0x80) {
            ++i;
            continue;
        }
        const int length = utf8SequenceLength(p + i, n - i);
        if (length <= 0)
            return false;
        i += length;
    }
    return true;
}

using Token = ParsedJsonToken;
using Kind = ParsedJson::Kind;

// What the reader expects next.
enum class Expect : quint8 { Value, ValueOrEnd, KeyOrEnd, Key, Colon, CommaOrEnd };

} // namespace

// The reader's whole state between two pieces of one text: a pushdown machine
// over offsets, so it goes on where it stopped however the bytes are cut, and
// reads each byte once. A string or number cut off at the end is scanned on
// from where it stopped; only a cut literal ("tru") is read again.
struct ParsedJsonReading
{
    static constexpr int kLevels = ParsedJson::kMaxDepth;

    std::vector<Token> tokens;
    quint32 open[kLevels];    // tokens of the containers still open
    quint32 openAt[kLevels];  // where each begins
    bool openObject[kLevels]; // whether each is an object
    // Containers past kLevels, read only to find where an over-deep value
    // ends: each one's offset shifted left by one, the low bit set for an object.
    std::vector<quint32> deeper;
    int depth = 0;
    bool goPastDepth = false; // read on through nesting past the limit instead of refusing it
    bool overDeep = false;    // nesting went past the limit
    // Values nested deeper than this are checked but not recorded; their
    // container is read again when someone reads it.
    int recordDepth = std::numeric_limits<int>::max();
    // Bytes inside a string that are not UTF-8 are passed over (and the value
    // marked) instead of ending the reading, so a reply with one such file
    // name is still read to its end and its message id known.
    bool passBadText = false;
    bool badText = false;
    // Where the objects open around such bytes begin, each once (the
    // outermost left out): they hold bad text too.
    std::vector<quint32> badTextOpens;
    int badTextNotedBelow = 0; // the levels below this one are noted

    qsizetype pos = 0;        // the next byte to read
    qsizetype tokenStart = 0; // the cut string's or number's first byte
    Expect expect = Expect::Value;
    enum class In : quint8 { Nothing, String, Key, Number } in = In::Nothing;
    quint8 flags = 0; // of the cut string or number
};

namespace {

enum class Step { Done, More, Bad };

bool isNumberByte(char c)
{
    return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The whole of a number's bytes: -?digits(.digits)?([eE][+-]?digits)?
bool validNumber(const char *p, const char *end, quint8 *flags)
{
    auto digits = [&] {
        if (p >= end || !isDigit(*p))
            return false;
        while (p < end && isDigit(*p))
            ++p;
        return true;
    };
    if (p < end && *p == '-')
        ++p;
    if (p < end && *p == '0')
        ++p; // no leading zeros
    else if (!digits())
        return false;
    *flags = kIntegral;
    if (p < end && *p == '.') {
        *flags = 0;
        ++p;
        if (!digits())
            return false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        *flags = 0;
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (!digits())
            return false;
    }
    return p == end;
}

class Reader
{
public:
    Reader(ParsedJsonReading &r, const char *data, qsizetype length) : m_r(r), m_d(data), m_n(length) {}

    // Reads on until the value is complete (Done, r.pos just after it), the
    // bytes run out while all read so far is JSON (More), or it is not JSON.
    Step run()
    {
        for (;;) {
            if (m_r.in != ParsedJsonReading::In::Nothing) {
                const Step step = m_r.in == ParsedJsonReading::In::Number ? number() : string();
                if (step != Step::Done)
                    return step;
                if (m_r.expect == Expect::Colon)
                    continue; // a name was read
                if (m_r.depth == 0)
                    return Step::Done;
                continue;
            }
            qsizetype p = m_r.pos;
            while (p < m_n && isSpace(m_d[p]))
                ++p;
            m_r.pos = p;
            if (p >= m_n)
                return Step::More;
            const char c = m_d[p];
            switch (m_r.expect) {
            case Expect::KeyOrEnd:
                if (c == '}') {
                    if (close())
                        return Step::Done;
                    break;
                }
                [[fallthrough]];
            case Expect::Key:
                if (c != '"')
                    return Step::Bad;
                startString(ParsedJsonReading::In::Key);
                break;
            case Expect::Colon:
                if (c != ':')
                    return Step::Bad;
                ++m_r.pos;
                m_r.expect = Expect::Value;
                break;
            case Expect::CommaOrEnd: {
                const bool object = innermostIsObject();
                if (c == ',') {
                    ++m_r.pos;
                    m_r.expect = object ? Expect::Key : Expect::Value;
                } else if ((c == '}' && object) || (c == ']' && !object)) {
                    if (close())
                        return Step::Done;
                } else {
                    return Step::Bad;
                }
                break;
            }
            case Expect::ValueOrEnd:
                if (c == ']') {
                    if (close())
                        return Step::Done;
                    break;
                }
                [[fallthrough]];
            case Expect::Value: {
                const Step step = value(c);
                if (step == Step::Done && m_r.depth == 0 && m_r.in == ParsedJsonReading::In::Nothing)
                    return Step::Done;
                if (step != Step::Done)
                    return step;
                break;
            }
            }
        }
    }

    // A number cut off by the end of a complete text ends there.
    bool finishNumberAtEnd()
    {
        if (m_r.in != ParsedJsonReading::In::Number)
            return false;
        if (!pushNumber(m_n))
            return false;
        return m_r.depth == 0;
    }

private:
    ParsedJsonReading &m_r;
    const char *m_d;
    qsizetype m_n;

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    quint32 index() const { return quint32(m_r.tokens.size()); }
    bool recording() const { return m_r.depth <= m_r.recordDepth; }
    void record(const Token &t)
    {
        if (recording())
            m_r.tokens.push_back(t);
    }

    void noteBadText()
    {
        m_r.badText = true;
        const int open = qMin(m_r.depth, ParsedJsonReading::kLevels);
        for (int level = qMax(1, m_r.badTextNotedBelow); level < open; ++level) {
            if (m_r.openObject[level])
                m_r.badTextOpens.push_back(m_r.openAt[level]);
        }
        m_r.badTextNotedBelow = qMax(m_r.badTextNotedBelow, open);
    }

    // After a complete value: the next member or element, or its container's end.
    void valueDone() { m_r.expect = Expect::CommaOrEnd; }

    bool innermostIsObject() const
    {
        return m_r.depth > ParsedJsonReading::kLevels ? (m_r.deeper.back() & 1) : m_r.openObject[m_r.depth - 1];
    }

    // Closes the innermost container at pos; true when that was the outermost.
    bool close()
    {
        if (m_r.depth > ParsedJsonReading::kLevels) {
            m_r.deeper.pop_back();
            --m_r.depth;
            ++m_r.pos;
            valueDone();
            return false;
        }
        const quint32 open = m_r.open[--m_r.depth];
        ++m_r.pos;
        if (open != kNotRecorded) {
            Token &t = m_r.tokens[open];
            t.length = quint32(m_r.pos) - t.begin;
            t.next = index();
        }
        valueDone();
        return m_r.depth == 0;
    }

    Step value(char c)
    {
        switch (c) {
        case '{':
        case '[': {
            if (m_r.depth >= ParsedJsonReading::kLevels) {
                if (!m_r.goPastDepth)
                    return Step::Bad;
                m_r.overDeep = true;
                m_r.deeper.push_back(quint32(m_r.pos) << 1 | (c == '{' ? 1 : 0));
                ++m_r.depth;
                ++m_r.pos;
                m_r.expect = c == '{' ? Expect::KeyOrEnd : Expect::ValueOrEnd;
                return Step::Done;
            }
            const quint8 flags = m_r.depth == m_r.recordDepth ? kUnread : 0;
            const quint32 i = recording() ? index() : kNotRecorded;
            record(Token{quint32(m_r.pos), 0, i + 1, c == '{' ? Kind::Object : Kind::Array, flags});
            m_r.openObject[m_r.depth] = c == '{';
            m_r.openAt[m_r.depth] = quint32(m_r.pos);
            m_r.badTextNotedBelow = qMin(m_r.badTextNotedBelow, m_r.depth);
            m_r.open[m_r.depth++] = i;
            ++m_r.pos;
            m_r.expect = c == '{' ? Expect::KeyOrEnd : Expect::ValueOrEnd;
            return Step::Done;
        }
        case '"':
            startString(ParsedJsonReading::In::String);
            return Step::Done;
        case 't':
            return literal("true", Kind::Bool, 1);
        case 'f':
            return literal("false", Kind::Bool, 0);
        case 'n':
            return literal("null", Kind::Null, 0);
        default:
            if (c != '-' && !isDigit(c))
                return Step::Bad;
            m_r.in = ParsedJsonReading::In::Number;
            m_r.tokenStart = m_r.pos;
            return Step::Done;
        }
    }

    Step literal(const char *word, Kind kind, quint8 flags)
    {
        const qsizetype length = qsizetype(std::strlen(word));
        const qsizetype have = qMin(length, m_n - m_r.pos);
        if (std::memcmp(m_d + m_r.pos, word, size_t(have)) != 0)
            return Step::Bad;
        if (have < length)
            return Step::More; // read again from its first byte
        record(Token{quint32(m_r.pos), quint32(length), index() + 1, kind, flags});
        m_r.pos += length;
        valueDone();
        return Step::Done;
    }

    void startString(ParsedJsonReading::In in)
    {
        m_r.in = in;
        m_r.flags = 0;
        m_r.tokenStart = ++m_r.pos; // after the opening quote
    }

    Step string()
    {
        qsizetype p = m_r.pos;
        for (;;) {
            // Plain ASCII eight bytes at a time. Raw control characters stay
            // (the camera writes them); everything else must be UTF-8.
            while (m_n - p >= 8) {
                quint64 word;
                std::memcpy(&word, m_d + p, 8);
                if (hasQuoteBackslashOrHigh(word))
                    break;
                p += 8;
            }
            while (p < m_n && m_d[p] != '"' && m_d[p] != '\\' && quint8(m_d[p]) < 0x80)
                ++p;
            if (p >= m_n) {
                m_r.pos = p;
                return Step::More;
            }
            if (m_d[p] == '"')
                break;
            if (quint8(m_d[p]) >= 0x80) {
                const int length = utf8SequenceLength(m_d + p, m_n - p);
                if (length < 0 && m_r.passBadText) {
                    noteBadText();
                    ++p;
                    continue;
                }
                if (length < 0) {
                    m_r.pos = p;
                    return Step::Bad;
                }
                if (length == 0) { // cut off: read again from its first byte
                    m_r.pos = p;
                    return Step::More;
                }
                p += length;
                continue;
            }
            // An escape; one cut off is read again from its backslash.
            m_r.flags = kEscaped;
            if (p + 1 >= m_n) {
                m_r.pos = p;
                return Step::More;
            }
            switch (m_d[p + 1]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                p += 2;
                break;
            case 'u': {
                const qsizetype have = qMin<qsizetype>(4, m_n - (p + 2));
                for (qsizetype k = 0; k < have; ++k) {
                    if (!isHex(m_d[p + 2 + k]))
                        return Step::Bad;
                }
                if (have < 4) {
                    m_r.pos = p;
                    return Step::More;
                }
                p += 6;
                break;
            }
            default:
                return Step::Bad;
            }
        }
        record(Token{quint32(m_r.tokenStart), quint32(p - m_r.tokenStart), index() + 1, Kind::String, m_r.flags});
        m_r.pos = p + 1; // the closing quote
        const bool key = m_r.in == ParsedJsonReading::In::Key;
        m_r.in = ParsedJsonReading::In::Nothing;
        if (key)
            m_r.expect = Expect::Colon;
        else
            valueDone();
        return Step::Done;
    }

    Step number()
    {
        qsizetype p = m_r.pos;
        while (p < m_n && isNumberByte(m_d[p]))
            ++p;
        m_r.pos = p;
        if (p >= m_n)
            return Step::More;
        return pushNumber(p) ? Step::Done : Step::Bad;
    }

    bool pushNumber(qsizetype end)
    {
        quint8 flags = 0;
        if (!validNumber(m_d + m_r.tokenStart, m_d + end, &flags))
            return false;
        record(Token{quint32(m_r.tokenStart), quint32(end - m_r.tokenStart), index() + 1, Kind::Number, flags});
        m_r.pos = end;
        m_r.in = ParsedJsonReading::In::Nothing;
        valueDone();
        return true;
    }
};

// The power of ten of the first significant digit of a valid number whose
// digits are not all zero, saturating far beyond any double's range.
qint64 decimalExponent(const char *p, const char *end)
{
    constexpr qint64 kFar = qint64(1) << 40;
    if (*p == '-')
        ++p;
    qint64 first = 0;
    if (*p != '0') {
        const char *digit = p;
        while (p < end && isDigit(*p))
            ++p;
        first = (p - digit) - 1;
    } else {
        ++p;
        if (p < end && *p == '.')
            ++p;
        const char *zeros = p;
        while (p < end && *p == '0')
            ++p;
        first = -(p - zeros) - 1;
    }
    while (p < end && *p != 'e' && *p != 'E')
        ++p;
    qint64 exponent = 0;
    if (p < end) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        for (; p < end && exponent < kFar; ++p)
            exponent = exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
    return first + exponent;
}

// A valid number's value. One beyond the double's range is infinite (never a
// silent 0, which a byte count or a message id would take at its word); one
// below its smallest step is 0.
double toDouble(const char *p, const char *end)
{
    double d = 0;
    const auto result = std::from_chars(p, end, d);
    if (result.ec == std::errc() && result.ptr == end)
        return d;
    const double magnitude = decimalExponent(p, end) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return *p == '-' ? -magnitude : magnitude;
}

// UTF-8 bytes as text, every character kept: QString::fromUtf8 drops a
// byte-order mark at the start, which in a name is one of its characters.
QString fromUtf8(const char *p, qsizetype length)
{
    if (length < 3 || std::memcmp(p, "\xEF\xBB\xBF", 3) != 0)
        return QString::fromUtf8(p, length);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(p, length));
}

QString decodeString(const char *text, const Token &t)
{
    const char *p = text + t.begin;
    const char *end = p + t.length;
    if (!(t.flags & kEscaped))
        return fromUtf8(p, t.length);
    // Bytes between escapes are UTF-8; a \u escape is one UTF-16 unit (a pair
    // of them makes one character).
    QString result;
    QByteArray raw;
    raw.reserve(t.length);
    auto flushRaw = [&] {
        if (!raw.isEmpty()) {
            result += fromUtf8(raw.constData(), raw.size());
            raw.clear();
        }
    };
    while (p < end) {
        const char c = *p++;
        if (c != '\\') {
            raw.append(c);
            continue;
        }
        const char e = *p++;
        switch (e) {
        case 'b':
            raw.append('\b');
            break;
        case 'f':
            raw.append('\f');
            break;
        case 'n':
            raw.append('\n');
            break;
        case 'r':
            raw.append('\r');
            break;
        case 't':
            raw.append('\t');
            break;
        case 'u': {
            flushRaw();
            const char16_t unit =
                char16_t((hexValue(p[0]) << 12) | (hexValue(p[1]) << 8) | (hexValue(p[2]) << 4) | hexValue(p[3]));
            p += 4;
            result += QChar(unit);
            break;
        }
        default: // '"', '\\', '/'
            raw.append(e);
        }
    }
    flushRaw();
    return result;
}

QVariant decodeNumber(const char *text, const Token &t)
{
    const char *p = text + t.begin;
    const char *end = p + t.length;
    if (t.flags & kIntegral) {
        const bool negative = *p == '-';
        if (negative)
            ++p;
        quint64 magnitude = 0;
        bool overflow = false;
        for (; p < end; ++p) {
            const unsigned digit = unsigned(*p - '0');
            if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10) {
                overflow = true;
                break;
            }
            magnitude = magnitude * 10 + digit;
        }
        constexpr quint64 kMaxPositive = quint64(std::numeric_limits<qint64>::max());
        if (!overflow && magnitude <= kMaxPositive + (negative ? 1 : 0))
            return QVariant(negative ? qint64(0 - magnitude) : qint64(magnitude));
    }
    // Fractions, exponents and integers too large for qint64.
    return QVariant(toDouble(text + t.begin, end));
}

bool isUnread(const Token &t)
{
    return (t.kind == Kind::Array || t.kind == Kind::Object) && (t.flags & kUnread);
}

// An unread container's own level, as tokens over its text (offsets from its
// first byte). Conversions go one level at a time: each element is read from
// its own few bytes when its turn comes, so a listing of thousands of entries
// needs no token list the size of its text.
std::vector<Token> readLevel(const char *text, const Token &t)
{
    ParsedJsonReading r;
    r.recordDepth = 1;
    r.passBadText = true; // read as the stream reader read it
    r.tokens.reserve(t.length / 32 + 4);
    Reader(r, text + t.begin, t.length).run(); // checked when first read
    return std::move(r.tokens);
}

bool keyEquals(const char *text, const Token &key, QAnyStringView name)
{
    if (!(key.flags & kEscaped))
        return QAnyStringView::equal(QUtf8StringView(text + key.begin, key.length), name);
    return QAnyStringView::equal(decodeString(text, key), name);
}

// Members of an object or elements of an array.
qsizetype countAt(const std::vector<Token> &tokens, quint32 index)
{
    const quint32 end = tokens[index].next;
    const bool object = tokens[index].kind == Kind::Object;
    qsizetype count = 0;
    for (quint32 i = index + 1; i < end; i = tokens[object ? i + 1 : i].next)
        ++count;
    return count;
}

QVariant toVariantAt(const char *text, const std::vector<Token> &tokens, quint32 index);

QVariantList listAt(const char *text, const std::vector<Token> &tokens, quint32 index)
{
    QVariantList list;
    const quint32 end = tokens[index].next;
    list.reserve(countAt(tokens, index));
    for (quint32 i = index + 1; i < end; i = tokens[i].next)
        list.append(toVariantAt(text, tokens, i));
    return list;
}

QVariantMap mapAt(const char *text, const std::vector<Token> &tokens, quint32 index)
{
    QVariantMap map;
    const quint32 end = tokens[index].next;
    for (quint32 key = index + 1; key < end; key = tokens[key + 1].next)
        map.insert(decodeString(text, tokens[key]), toVariantAt(text, tokens, key + 1)); // the last one stays
    return map;
}

QVariant toVariantAt(const char *text, const std::vector<Token> &tokens, quint32 index)
{
    const Token &t = tokens[index];
    if (isUnread(t)) {
        const std::vector<Token> level = readLevel(text, t);
        return toVariantAt(text + t.begin, level, 0);
    }
    switch (t.kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Bool:
        return QVariant(t.flags != 0);
    case Kind::Number:
        return decodeNumber(text, t);
    case Kind::String:
        return QVariant(decodeString(text, t));
    case Kind::Array:
        return QVariant(listAt(text, tokens, index));
    case Kind::Object:
        return QVariant(mapAt(text, tokens, index));
    }
    return QVariant();
}

// A value's own bytes in base (a string's with its quotes).
QByteArrayView spanOf(const char *base, const Token &t)
{
    if (t.kind == Kind::String)
        return QByteArrayView(base + t.begin - 1, qsizetype(t.length) + 2);
    return QByteArrayView(base + t.begin, t.length);
}

} // namespace

ParsedJson ParsedJson::withoutElementsThatAreNotUtf8(const QList<QLatin1String> &lists,
                                                     QList<QByteArray> *leftOut) const
{
    if (!m_doc || token().kind != Kind::Object || isUnread(token()))
        return ParsedJson();
    const auto &tokens = m_doc->tokens;
    const char *text = m_doc->text.constData();
    // Written again from the members' own bytes, in their order, so the
    // reply's text (the settings are read from it) stays the camera's.
    QByteArray out;
    out.reserve(m_doc->text.size());
    out += '{';
    const quint32 end = tokens[m_index].next;
    for (quint32 key = m_index + 1; key < end; key = tokens[key + 1].next) {
        const QByteArrayView name = spanOf(text, tokens[key]);
        const Token &value = tokens[key + 1];
        if (!isUtf8(name))
            return ParsedJson();
        if (out.size() > 1)
            out += ',';
        out += name;
        out += ':';
        if (isUtf8(spanOf(text, value))) {
            out += spanOf(text, value);
            continue;
        }
        const bool list = value.kind == Kind::Array && std::any_of(lists.cbegin(), lists.cend(), [&](QLatin1String l) {
                              return keyEquals(text, tokens[key], l);
                          });
        if (!list)
            return ParsedJson();
        // The list's own level, element by element.
        const std::vector<Token> level = readLevel(text, value);
        const char *base = text + value.begin;
        out += '[';
        bool first = true;
        for (quint32 i = 1; i < level.front().next; i = level[i].next) {
            const QByteArrayView element = spanOf(base, level[i]);
            if (!isUtf8(element)) {
                if (leftOut)
                    leftOut->append(element.toByteArray());
                continue;
            }
            if (!first)
                out += ',';
            first = false;
            out += element;
        }
        out += ']';
    }
    out += '}';
    ParsedJson result;
    qsizetype used = 0;
    bool incomplete = false;
    if (!parseObjectPrefix(out.constData(), out.size(), &result, &used, &incomplete) || used != out.size())
        return ParsedJson();
    return result;
}

int ParsedJson::utf8SequenceLength(const char *s, qsizetype available)
{
    return ::utf8SequenceLength(s, available);
}

ParsedJson ParsedJson::parse(const QByteArray &text)
{
    if (text.size() >= qsizetype(std::numeric_limits<quint32>::max()))
        return ParsedJson();
    ParsedJsonReading reading;
    Reader reader(reading, text.constData(), text.size());
    const Step step = reader.run();
    if (step == Step::Bad || (step == Step::More && !reader.finishNumberAtEnd()))
        return ParsedJson();
    for (qsizetype p = reading.pos; p < text.size(); ++p) {
        const char c = text.at(p);
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return ParsedJson();
    }
    auto doc = std::make_shared<ParsedJsonDocument>();
    doc->text = text;
    doc->tokens = std::move(reading.tokens);
    return ParsedJson(std::move(doc), 0);
}

ParsedJson::Progress ParsedJson::readObject(const char *data, qsizetype length,
                                            std::shared_ptr<ParsedJsonReading> &reading, ParsedJson *out,
                                            qsizetype *used, std::vector<quint32> *openAtFault)
{
    *used = 0;
    // Offsets of over-deep containers keep a bit for their kind.
    constexpr qsizetype kLongest = qsizetype(std::numeric_limits<quint32>::max() >> 1);
    if (length <= 0 || data[0] != '{' || length >= kLongest || (reading && reading->pos > length)) {
        reading.reset();
        return length <= 0 ? Progress::NeedsMore : Progress::Invalid;
    }
    // Objects that arrive whole are read with the state on the stack.
    ParsedJsonReading local;
    // A listing's thousands of entries are checked here but recorded only
    // when someone reads them.
    local.recordDepth = 1;
    local.goPastDepth = true;
    local.passBadText = true;
    ParsedJsonReading &r = reading ? *reading : local;
    const Step step = Reader(r, data, length).run();
    *used = r.pos;
    if (step == Step::More) {
        if (!reading)
            reading = std::make_shared<ParsedJsonReading>(std::move(local));
        return Progress::NeedsMore;
    }
    // Objects that hold bad text fail wherever they are read from.
    if (openAtFault && (step == Step::Bad || !r.overDeep))
        openAtFault->insert(openAtFault->end(), r.badTextOpens.cbegin(), r.badTextOpens.cend());
    if (step == Step::Bad) {
        if (openAtFault) {
            for (int level = 0; level < qMin(r.depth, ParsedJsonReading::kLevels); ++level) {
                if (r.openObject[level])
                    openAtFault->push_back(r.openAt[level]);
            }
            for (const quint32 deeper : r.deeper) {
                if (deeper & 1)
                    openAtFault->push_back(deeper >> 1);
            }
        }
        reading.reset();
        return Progress::Invalid;
    }
    const bool overDeep = r.overDeep;
    if (!overDeep) {
        auto doc = std::make_shared<ParsedJsonDocument>();
        doc->text = QByteArray(data, r.pos);
        doc->tokens = std::move(r.tokens);
        *out = ParsedJson(std::move(doc), 0);
    }
    const bool badText = r.badText;
    reading.reset();
    if (overDeep)
        return Progress::OverDeep;
    return badText ? Progress::Refused : Progress::Complete;
}

bool ParsedJson::parseObjectPrefix(const char *data, qsizetype length, ParsedJson *out, qsizetype *used,
                                   bool *incomplete)
{
    std::shared_ptr<ParsedJsonReading> none;
    const Progress progress = readObject(data, length, none, out, used);
    *incomplete = progress == Progress::NeedsMore;
    if (progress != Progress::Complete) {
        *used = 0;
        *out = ParsedJson();
        return false;
    }
    return true;
}

const ParsedJsonToken &ParsedJson::token() const
{
    return m_doc->tokens[m_index];
}

ParsedJson ParsedJson::read() const
{
    if (!m_doc || !isUnread(token()))
        return *this;
    return parse(m_doc->text.mid(token().begin, token().length));
}

ParsedJson::Kind ParsedJson::kind() const
{
    return m_doc ? token().kind : Kind::Null;
}

qsizetype ParsedJson::size() const
{
    if (!m_doc || (token().kind != Kind::Array && token().kind != Kind::Object))
        return 0;
    if (isUnread(token()))
        return countAt(readLevel(m_doc->text.constData(), token()), 0);
    return countAt(m_doc->tokens, m_index);
}

QByteArray ParsedJson::text() const
{
    if (!m_doc)
        return QByteArray();
    const Token &t = token();
    if (t.begin == 0 && qsizetype(t.length) == m_doc->text.size())
        return m_doc->text; // shared, not copied
    // A string's span leaves out its quotes.
    if (t.kind == Kind::String)
        return m_doc->text.mid(t.begin - 1, t.length + 2);
    return m_doc->text.mid(t.begin, t.length);
}

ParsedJson ParsedJson::member(QAnyStringView name) const
{
    if (m_doc && isUnread(token()))
        return read().member(name);
    if (!m_doc || token().kind != Kind::Object)
        return ParsedJson();
    const auto &tokens = m_doc->tokens;
    const char *text = m_doc->text.constData();
    const quint32 end = tokens[m_index].next;
    quint32 found = 0;
    for (quint32 key = m_index + 1; key < end; key = tokens[key + 1].next) {
        if (keyEquals(text, tokens[key], name))
            found = key + 1;
    }
    return found ? ParsedJson(m_doc, found) : ParsedJson();
}

QList<std::pair<QString, ParsedJson>> ParsedJson::members() const
{
    if (m_doc && isUnread(token()))
        return read().members();
    QList<std::pair<QString, ParsedJson>> out;
    if (!m_doc || token().kind != Kind::Object)
        return out;
    const auto &tokens = m_doc->tokens;
    const quint32 end = tokens[m_index].next;
    for (quint32 key = m_index + 1; key < end; key = tokens[key + 1].next)
        out.append({decodeString(m_doc->text.constData(), tokens[key]), ParsedJson(m_doc, key + 1)});
    return out;
}

QList<ParsedJson> ParsedJson::elements() const
{
    if (m_doc && isUnread(token()))
        return read().elements();
    QList<ParsedJson> out;
    if (!m_doc || token().kind != Kind::Array)
        return out;
    const auto &tokens = m_doc->tokens;
    const quint32 end = tokens[m_index].next;
    for (quint32 i = m_index + 1; i < end; i = tokens[i].next)
        out.append(ParsedJson(m_doc, i));
    return out;
}

QVariant ParsedJson::toVariant() const
{
    return m_doc ? toVariantAt(m_doc->text.constData(), m_doc->tokens, m_index) : QVariant();
}

QVariantMap ParsedJson::toVariantMap() const
{
    if (m_doc && isUnread(token()))
        return toVariant().toMap();
    return isObject() ? mapAt(m_doc->text.constData(), m_doc->tokens, m_index) : QVariantMap();
}

QVariantList ParsedJson::toVariantList() const
{
    if (m_doc && isUnread(token()))
        return toVariant().toList();
    return isArray() ? listAt(m_doc->text.constData(), m_doc->tokens, m_index) : QVariantList();
}

QString ParsedJson::toString() const
{
    return kind() == Kind::String ? decodeString(m_doc->text.constData(), token()) : QString();
}
