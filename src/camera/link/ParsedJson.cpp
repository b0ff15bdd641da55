#include "ParsedJson.h"

#include <cmath>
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
    quint8 flags; // String: kEscaped; Bool: the value; Number: kIntegral
};

struct ParsedJsonDocument
{
    QByteArray text;
    std::vector<ParsedJsonToken> tokens;
};

namespace {

constexpr quint8 kEscaped = 1;
constexpr quint8 kIntegral = 1;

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

// True when one of the eight bytes is a quote or a backslash.
bool hasQuoteOrBackslash(quint64 word)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHighs = 0x8080808080808080ULL;
    const quint64 quote = word ^ (kOnes * quint64('"'));
    const quint64 slash = word ^ (kOnes * quint64('\\'));
    return (((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash)) & kHighs;
}

// Reads one value into tokens. Only checks the grammar and records spans; the
// texts are decoded later, by whoever reads them.
class TokenReader
{
public:
    using Token = ParsedJsonToken;
    using Kind = ParsedJson::Kind;

    TokenReader(const char *data, qsizetype length, std::vector<Token> &tokens)
        : m_base(data), m_cur(data), m_end(data + length), m_tokens(tokens)
    {
    }

    bool value(int depth)
    {
        if (depth > ParsedJson::kMaxDepth)
            return false;
        skipSpace();
        if (m_cur >= m_end)
            return false;
        switch (*m_cur) {
        case '{':
            return object(depth);
        case '[':
            return array(depth);
        case '"':
            return string();
        case 't':
            return literal("true", Kind::Bool, 1);
        case 'f':
            return literal("false", Kind::Bool, 0);
        case 'n':
            return literal("null", Kind::Null, 0);
        default:
            return number();
        }
    }

    void skipSpace()
    {
        while (m_cur < m_end && (*m_cur == ' ' || *m_cur == '\t' || *m_cur == '\n' || *m_cur == '\r'))
            ++m_cur;
    }

    const char *position() const { return m_cur; }
    bool atEnd() const { return m_cur >= m_end; }

private:
    const char *m_base;
    const char *m_cur;
    const char *m_end;
    std::vector<Token> &m_tokens;

    quint32 offset(const char *p) const { return quint32(p - m_base); }

    size_t open(Kind kind)
    {
        const size_t index = m_tokens.size();
        m_tokens.push_back(Token{offset(m_cur), 0, 0, kind, 0});
        ++m_cur; // the bracket
        return index;
    }

    bool close(size_t index)
    {
        ++m_cur; // the bracket
        Token &t = m_tokens[index];
        t.length = offset(m_cur) - t.begin;
        t.next = quint32(m_tokens.size());
        return true;
    }

    bool object(int depth)
    {
        const size_t index = open(Kind::Object);
        skipSpace();
        if (m_cur < m_end && *m_cur == '}')
            return close(index);
        for (;;) {
            skipSpace();
            if (m_cur >= m_end || *m_cur != '"' || !string())
                return false;
            skipSpace();
            if (m_cur >= m_end || *m_cur != ':')
                return false;
            ++m_cur;
            if (!value(depth + 1))
                return false;
            skipSpace();
            if (m_cur >= m_end)
                return false;
            if (*m_cur == ',') {
                ++m_cur;
                continue;
            }
            if (*m_cur == '}')
                return close(index);
            return false;
        }
    }

    bool array(int depth)
    {
        const size_t index = open(Kind::Array);
        skipSpace();
        if (m_cur < m_end && *m_cur == ']')
            return close(index);
        for (;;) {
            if (!value(depth + 1))
                return false;
            skipSpace();
            if (m_cur >= m_end)
                return false;
            if (*m_cur == ',') {
                ++m_cur;
                continue;
            }
            if (*m_cur == ']')
                return close(index);
            return false;
        }
    }

    bool string()
    {
        ++m_cur; // opening quote
        const char *start = m_cur;
        quint8 flags = 0;
        for (;;) {
            // Plain bytes eight at a time.
            while (m_end - m_cur >= 8) {
                quint64 word;
                std::memcpy(&word, m_cur, 8);
                if (hasQuoteOrBackslash(word))
                    break;
                m_cur += 8;
            }
            while (m_cur < m_end && *m_cur != '"' && *m_cur != '\\')
                ++m_cur;
            if (m_cur >= m_end)
                return false;
            if (*m_cur == '"')
                break;
            flags = kEscaped;
            if (++m_cur >= m_end)
                return false;
            switch (*m_cur++) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                break;
            case 'u':
                if (m_end - m_cur < 4 || !isHex(m_cur[0]) || !isHex(m_cur[1]) || !isHex(m_cur[2]) || !isHex(m_cur[3]))
                    return false;
                m_cur += 4;
                break;
            default:
                return false;
            }
        }
        const quint32 index = quint32(m_tokens.size());
        m_tokens.push_back(Token{offset(start), quint32(m_cur - start), index + 1, Kind::String, flags});
        ++m_cur; // closing quote
        return true;
    }

    bool literal(const char *word, Kind kind, quint8 flags)
    {
        const char *start = m_cur;
        for (const char *w = word; *w; ++w) {
            if (m_cur >= m_end || *m_cur != *w)
                return false;
            ++m_cur;
        }
        const quint32 index = quint32(m_tokens.size());
        m_tokens.push_back(Token{offset(start), quint32(m_cur - start), index + 1, kind, flags});
        return true;
    }

    bool number()
    {
        const char *start = m_cur;
        auto digits = [this] {
            if (m_cur >= m_end || !isDigit(*m_cur))
                return false;
            while (m_cur < m_end && isDigit(*m_cur))
                ++m_cur;
            return true;
        };
        if (*m_cur == '-')
            ++m_cur;
        if (!digits())
            return false;
        quint8 flags = kIntegral;
        if (m_cur < m_end && *m_cur == '.') {
            flags = 0;
            ++m_cur;
            if (!digits())
                return false;
        }
        if (m_cur < m_end && (*m_cur == 'e' || *m_cur == 'E')) {
            flags = 0;
            ++m_cur;
            if (m_cur < m_end && (*m_cur == '+' || *m_cur == '-'))
                ++m_cur;
            if (!digits())
                return false;
        }
        const quint32 index = quint32(m_tokens.size());
        m_tokens.push_back(Token{offset(start), quint32(m_cur - start), index + 1, Kind::Number, flags});
        return true;
    }
};

using Token = ParsedJsonToken;
using Kind = ParsedJson::Kind;

QString decodeString(const char *text, const Token &t)
{
    const char *p = text + t.begin;
    const char *end = p + t.length;
    if (!(t.flags & kEscaped))
        return QString::fromUtf8(p, t.length);
    // Bytes between escapes are UTF-8; a \u escape is one UTF-16 unit (a pair
    // of them makes one character).
    QString result;
    QByteArray raw;
    raw.reserve(t.length);
    auto flushRaw = [&] {
        if (!raw.isEmpty()) {
            result += QString::fromUtf8(raw);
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
    const double d = QByteArray::fromRawData(text + t.begin, t.length).toDouble();
    return QVariant(std::isfinite(d) ? d : 0.0);
}

bool keyEquals(const char *text, const Token &key, QAnyStringView name)
{
    if (!(key.flags & kEscaped))
        return QAnyStringView::equal(QUtf8StringView(text + key.begin, key.length), name);
    return QAnyStringView::equal(decodeString(text, key), name);
}

QVariant toVariantAt(const char *text, const std::vector<Token> &tokens, quint32 index);

QVariantList listAt(const char *text, const std::vector<Token> &tokens, quint32 index)
{
    QVariantList list;
    const quint32 end = tokens[index].next;
    qsizetype count = 0;
    for (quint32 i = index + 1; i < end; i = tokens[i].next)
        ++count;
    list.reserve(count);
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

} // namespace

ParsedJson ParsedJson::parse(const QByteArray &text)
{
    auto doc = std::make_shared<ParsedJsonDocument>();
    doc->text = text;
    doc->tokens.reserve(16);
    TokenReader reader(text.constData(), text.size(), doc->tokens);
    if (!reader.value(0))
        return ParsedJson();
    reader.skipSpace();
    if (!reader.atEnd())
        return ParsedJson();
    return ParsedJson(std::move(doc), 0);
}

bool ParsedJson::parseObjectPrefix(const char *data, qsizetype length, ParsedJson *out, qsizetype *used,
                                   bool *incomplete)
{
    *used = 0;
    *incomplete = length <= 0;
    if (length <= 0 || data[0] != '{' || length > qsizetype(std::numeric_limits<quint32>::max()))
        return false;
    auto doc = std::make_shared<ParsedJsonDocument>();
    doc->tokens.reserve(16);
    TokenReader reader(data, length, doc->tokens);
    const bool ok = reader.value(0);
    *used = reader.position() - data;
    if (!ok) {
        *incomplete = reader.atEnd();
        return false;
    }
    doc->text = QByteArray(data, *used);
    *out = ParsedJson(std::move(doc), 0);
    return true;
}

bool ParsedJson::parseObject(const char *data, qsizetype length, ParsedJson *out)
{
    qsizetype used = 0;
    bool incomplete = false;
    ParsedJson object;
    if (!parseObjectPrefix(data, length, &object, &used, &incomplete))
        return false;
    while (used < length && (data[used] == ' ' || data[used] == '\t' || data[used] == '\n' || data[used] == '\r'))
        ++used;
    if (used != length)
        return false;
    *out = std::move(object);
    return true;
}

const ParsedJsonToken &ParsedJson::token() const
{
    return m_doc->tokens[m_index];
}

ParsedJson::Kind ParsedJson::kind() const
{
    return m_doc ? token().kind : Kind::Null;
}

qsizetype ParsedJson::size() const
{
    if (!m_doc || (token().kind != Kind::Array && token().kind != Kind::Object))
        return 0;
    const auto &tokens = m_doc->tokens;
    const quint32 end = tokens[m_index].next;
    const bool object = token().kind == Kind::Object;
    qsizetype count = 0;
    for (quint32 i = m_index + 1; i < end; i = tokens[object ? i + 1 : i].next)
        ++count;
    return count;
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
    return isObject() ? mapAt(m_doc->text.constData(), m_doc->tokens, m_index) : QVariantMap();
}

QVariantList ParsedJson::toVariantList() const
{
    return isArray() ? listAt(m_doc->text.constData(), m_doc->tokens, m_index) : QVariantList();
}

QString ParsedJson::toString() const
{
    return kind() == Kind::String ? decodeString(m_doc->text.constData(), token()) : QString();
}
