#include "OrderedJsonReader.h"

#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <limits>

namespace {

// What a parse builds: the ordered tree (settings) or plain Qt values (the
// link's objects, built straight from the text without a second conversion).
struct OrderedBuilder
{
    using Value = OrderedJsonValue;
    using Object = OrderedJsonValue;
    using Array = OrderedJsonValue;
    static void startObject(Object &o) { o.kind = OrderedJsonValue::Kind::Object; }
    static void startArray(Array &a) { a.kind = OrderedJsonValue::Kind::Array; }
    static void insert(Object &o, QString &&key, Value &&v)
    {
        o.keys.push_back(std::move(key));
        o.items.push_back(std::move(v));
    }
    static void append(Array &a, Value &&v) { a.items.push_back(std::move(v)); }
    static void finishObject(Value &out, Object &&o) { out = std::move(o); }
    static void finishArray(Value &out, Array &&a) { out = std::move(a); }
    static void string(Value &out, QString &&s)
    {
        out.kind = OrderedJsonValue::Kind::String;
        out.scalar = std::move(s);
    }
    static void boolean(Value &out, bool b)
    {
        out.kind = OrderedJsonValue::Kind::Bool;
        out.scalar = b;
    }
    static void null(Value &out) { out.kind = OrderedJsonValue::Kind::Null; }
    template <typename N> static void number(Value &out, N n)
    {
        out.kind = OrderedJsonValue::Kind::Number;
        out.scalar = n;
    }
};

struct VariantBuilder
{
    using Value = QVariant;
    using Object = QVariantMap;
    using Array = QVariantList;
    static void startObject(Object &) {}
    static void startArray(Array &) {}
    // A repeated name keeps its last value, as a dictionary does.
    static void insert(Object &o, QString &&key, Value &&v) { o.insert(std::move(key), std::move(v)); }
    static void append(Array &a, Value &&v) { a.append(std::move(v)); }
    static void finishObject(Value &out, Object &&o) { out = QVariant(std::move(o)); }
    static void finishArray(Value &out, Array &&a) { out = QVariant(std::move(a)); }
    static void string(Value &out, QString &&s) { out = QVariant(std::move(s)); }
    static void boolean(Value &out, bool b) { out = QVariant(b); }
    static void null(Value &out) { out = QVariant(); }
    template <typename N> static void number(Value &out, N n) { out = QVariant(n); }
};

// One grammar for every reader of the camera's JSON.
template <class B> class Parser
{
    using Value = typename B::Value;

public:
    Parser(const char *data, qsizetype length) : m_cur(data), m_end(data + length) {}

    bool document(Value &value)
    {
        if (!parseValue(value, 0))
            return false;
        skipSpace();
        return m_cur == m_end;
    }

    // One value at the start of the bytes, whatever follows it. On failure,
    // *incomplete tells whether the bytes ran out before the value could end.
    bool prefix(Value &value, qsizetype *used, bool *incomplete)
    {
        const char *begin = m_cur;
        const bool ok = parseValue(value, 0);
        *incomplete = !ok && m_cur >= m_end;
        *used = m_cur - begin;
        return ok;
    }

private:
    const char *m_cur;
    const char *m_end;

    bool atEnd() const { return m_cur >= m_end; }
    char peek() const { return atEnd() ? '\0' : *m_cur; }

    void skipSpace()
    {
        while (!atEnd() && (*m_cur == ' ' || *m_cur == '\t' || *m_cur == '\n' || *m_cur == '\r'))
            ++m_cur;
    }

    bool literal(const char *word)
    {
        for (const char *w = word; *w; ++w) {
            if (atEnd() || *m_cur != *w)
                return false;
            ++m_cur;
        }
        return true;
    }

    bool parseValue(Value &out, int depth)
    {
        if (depth > OrderedJsonReader::kMaxDepth)
            return false;
        skipSpace();
        switch (peek()) {
        case '{':
            return parseObject(out, depth);
        case '[':
            return parseArray(out, depth);
        case '"': {
            QString s;
            if (!parseString(s))
                return false;
            B::string(out, std::move(s));
            return true;
        }
        case 't':
            B::boolean(out, true);
            return literal("true");
        case 'f':
            B::boolean(out, false);
            return literal("false");
        case 'n':
            B::null(out);
            return literal("null");
        default:
            return parseNumber(out);
        }
    }

    bool parseObject(Value &out, int depth)
    {
        typename B::Object object;
        B::startObject(object);
        ++m_cur; // '{'
        skipSpace();
        if (peek() == '}') {
            ++m_cur;
            B::finishObject(out, std::move(object));
            return true;
        }
        for (;;) {
            skipSpace();
            QString key;
            if (peek() != '"' || !parseKey(key))
                return false;
            skipSpace();
            if (peek() != ':')
                return false;
            ++m_cur;
            Value value;
            if (!parseValue(value, depth + 1))
                return false;
            B::insert(object, std::move(key), std::move(value));
            skipSpace();
            if (peek() == ',') {
                ++m_cur;
                continue;
            }
            if (peek() == '}') {
                ++m_cur;
                B::finishObject(out, std::move(object));
                return true;
            }
            return false;
        }
    }

    bool parseArray(Value &out, int depth)
    {
        typename B::Array array;
        B::startArray(array);
        ++m_cur; // '['
        skipSpace();
        if (peek() == ']') {
            ++m_cur;
            B::finishArray(out, std::move(array));
            return true;
        }
        for (;;) {
            Value value;
            if (!parseValue(value, depth + 1))
                return false;
            B::append(array, std::move(value));
            skipSpace();
            if (peek() == ',') {
                ++m_cur;
                continue;
            }
            if (peek() == ']') {
                ++m_cur;
                B::finishArray(out, std::move(array));
                return true;
            }
            return false;
        }
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool parseHex4(char16_t &unit)
    {
        if (m_end - m_cur < 4)
            return false;
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(m_cur[i]);
            if (h < 0)
                return false;
            v = (v << 4) | unsigned(h);
        }
        m_cur += 4;
        unit = char16_t(v);
        return true;
    }

    // Member names: the camera's few common ones are shared texts, made once.
    bool parseKey(QString &out)
    {
        static const QString common[] = {QStringLiteral("rval"),   QStringLiteral("msg_id"), QStringLiteral("type"),
                                         QStringLiteral("param"),  QStringLiteral("size"),   QStringLiteral("token"),
                                         QStringLiteral("listing")};
        const char *start = m_cur + 1;
        const char *p = start;
        while (p < m_end && p - start <= 8 && *p != '"' && *p != '\\')
            ++p;
        if (p < m_end && *p == '"') {
            const QLatin1StringView text(start, p - start);
            for (const QString &name : common) {
                if (name == text) {
                    out = name;
                    m_cur = p + 1;
                    return true;
                }
            }
        }
        return parseString(out);
    }

    bool parseString(QString &out)
    {
        ++m_cur; // opening quote
        // Most texts hold no escape: one conversion of the bytes as they stand.
        const char *start = m_cur;
        const char *p = start;
        unsigned char high = 0;
        while (p < m_end && *p != '"' && *p != '\\') {
            high |= static_cast<unsigned char>(*p);
            ++p;
        }
        if (p < m_end && *p == '"') {
            // Plain ASCII (file names, sizes, times) needs no decoding.
            out = high < 0x80 ? QString::fromLatin1(start, p - start) : QString::fromUtf8(start, p - start);
            m_cur = p + 1;
            return true;
        }
        // The camera writes control characters (a TAB in a network name) into
        // texts unescaped; they are kept as written.
        QByteArray raw(start, p - start);
        m_cur = p;
        QString result;
        auto flushRaw = [&]() {
            if (!raw.isEmpty()) {
                result += QString::fromUtf8(raw);
                raw.clear();
            }
        };
        while (!atEnd()) {
            const char c = *m_cur++;
            if (c == '"') {
                flushRaw();
                out = std::move(result);
                return true;
            }
            if (c != '\\') {
                raw.append(c);
                continue;
            }
            if (atEnd())
                return false;
            const char e = *m_cur++;
            switch (e) {
            case '"':
                raw.append('"');
                break;
            case '\\':
                raw.append('\\');
                break;
            case '/':
                raw.append('/');
                break;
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
                char16_t unit;
                if (!parseHex4(unit))
                    return false;
                result += QChar(unit);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    bool parseNumber(Value &out)
    {
        const char *start = m_cur;
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            ++m_cur;
        }
        if (!(peek() >= '0' && peek() <= '9'))
            return false;
        // Integers are read here; the rest (fractions, exponents, overflow) by
        // the double conversion.
        quint64 magnitude = 0;
        bool overflow = false;
        while (peek() >= '0' && peek() <= '9') {
            const unsigned digit = unsigned(*m_cur - '0');
            if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
                overflow = true;
            else
                magnitude = magnitude * 10 + digit;
            ++m_cur;
        }
        bool integral = true;
        if (peek() == '.') {
            integral = false;
            ++m_cur;
            if (!(peek() >= '0' && peek() <= '9'))
                return false;
            while (peek() >= '0' && peek() <= '9')
                ++m_cur;
        }
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            ++m_cur;
            if (peek() == '+' || peek() == '-')
                ++m_cur;
            if (!(peek() >= '0' && peek() <= '9'))
                return false;
            while (peek() >= '0' && peek() <= '9')
                ++m_cur;
        }
        constexpr quint64 kMaxPositive = quint64(std::numeric_limits<qint64>::max());
        if (integral && !overflow && magnitude <= kMaxPositive + (negative ? 1 : 0)) {
            B::number(out, negative ? qint64(0 - magnitude) : qint64(magnitude));
            return true;
        }
        bool ok = false;
        const double d = QByteArray::fromRawData(start, m_cur - start).toDouble(&ok);
        B::number(out, std::isfinite(d) ? d : 0.0);
        return true;
    }
};

} // namespace

const OrderedJsonValue *OrderedJsonValue::member(const QString &name) const
{
    if (kind != Kind::Object)
        return nullptr;
    for (size_t i = keys.size(); i-- > 0;) {
        if (keys[i] == name)
            return &items[i];
    }
    return nullptr;
}

QVariant OrderedJsonValue::toVariant() const
{
    switch (kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Bool:
    case Kind::Number:
    case Kind::String:
        return scalar;
    case Kind::Array: {
        QVariantList list;
        list.reserve(qsizetype(items.size()));
        for (const auto &item : items)
            list.append(item.toVariant());
        return list;
    }
    case Kind::Object: {
        QVariantMap map;
        for (size_t i = 0; i < keys.size(); ++i)
            map.insert(keys[i], items[i].toVariant());
        return map;
    }
    }
    return QVariant();
}

std::optional<OrderedJsonValue> OrderedJsonReader::parse(const QByteArray &text)
{
    OrderedJsonValue value;
    if (!Parser<OrderedBuilder>(text.constData(), text.size()).document(value))
        return std::nullopt;
    return value;
}

bool OrderedJsonReader::parseObjectPrefix(const char *data, qsizetype length, QVariantMap *out, qsizetype *used,
                                          bool *incomplete)
{
    *used = 0;
    *incomplete = length <= 0;
    if (length <= 0 || data[0] != '{')
        return false;
    QVariant value;
    if (!Parser<VariantBuilder>(data, length).prefix(value, used, incomplete))
        return false;
    *out = value.toMap();
    return true;
}

bool OrderedJsonReader::parseObject(const char *data, qsizetype length, QVariantMap *out)
{
    if (length <= 0 || data[0] != '{')
        return false;
    QVariant value;
    if (!Parser<VariantBuilder>(data, length).document(value))
        return false;
    // The document starts with '{': the value is an object (a shared copy).
    *out = value.toMap();
    return true;
}
