#include "OrderedJsonReader.h"

#include <QVariantList>
#include <QVariantMap>
#include <cmath>

namespace {

class Parser
{
public:
    explicit Parser(const QByteArray &text) : m_cur(text.constData()), m_end(text.constData() + text.size()) {}

    std::optional<OrderedJsonValue> document()
    {
        OrderedJsonValue value;
        if (!parseValue(value, 0))
            return std::nullopt;
        skipSpace();
        if (m_cur != m_end)
            return std::nullopt;
        return value;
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

    bool parseValue(OrderedJsonValue &out, int depth)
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
            out.kind = OrderedJsonValue::Kind::String;
            out.scalar = s;
            return true;
        }
        case 't':
            out.kind = OrderedJsonValue::Kind::Bool;
            out.scalar = true;
            return literal("true");
        case 'f':
            out.kind = OrderedJsonValue::Kind::Bool;
            out.scalar = false;
            return literal("false");
        case 'n':
            out.kind = OrderedJsonValue::Kind::Null;
            return literal("null");
        default:
            return parseNumber(out);
        }
    }

    bool parseObject(OrderedJsonValue &out, int depth)
    {
        out.kind = OrderedJsonValue::Kind::Object;
        ++m_cur; // '{'
        skipSpace();
        if (peek() == '}') {
            ++m_cur;
            return true;
        }
        for (;;) {
            skipSpace();
            QString key;
            if (peek() != '"' || !parseString(key))
                return false;
            skipSpace();
            if (peek() != ':')
                return false;
            ++m_cur;
            OrderedJsonValue value;
            if (!parseValue(value, depth + 1))
                return false;
            out.keys.push_back(key);
            out.items.push_back(std::move(value));
            skipSpace();
            if (peek() == ',') {
                ++m_cur;
                continue;
            }
            if (peek() == '}') {
                ++m_cur;
                return true;
            }
            return false;
        }
    }

    bool parseArray(OrderedJsonValue &out, int depth)
    {
        out.kind = OrderedJsonValue::Kind::Array;
        ++m_cur; // '['
        skipSpace();
        if (peek() == ']') {
            ++m_cur;
            return true;
        }
        for (;;) {
            OrderedJsonValue value;
            if (!parseValue(value, depth + 1))
                return false;
            out.items.push_back(std::move(value));
            skipSpace();
            if (peek() == ',') {
                ++m_cur;
                continue;
            }
            if (peek() == ']') {
                ++m_cur;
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

    bool parseString(QString &out)
    {
        ++m_cur; // opening quote
        QByteArray raw;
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
                out = result;
                return true;
            }
            // The camera writes control characters (a TAB in a network name)
            // into texts unescaped; they are kept as written.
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

    bool parseNumber(OrderedJsonValue &out)
    {
        const char *start = m_cur;
        if (peek() == '-')
            ++m_cur;
        if (!(peek() >= '0' && peek() <= '9'))
            return false;
        bool integral = true;
        while (peek() >= '0' && peek() <= '9')
            ++m_cur;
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
        const QByteArray text(start, int(m_cur - start));
        out.kind = OrderedJsonValue::Kind::Number;
        bool ok = false;
        if (integral) {
            const qint64 v = text.toLongLong(&ok);
            if (ok) {
                out.scalar = v;
                return true;
            }
        }
        const double d = text.toDouble(&ok);
        out.scalar = std::isfinite(d) ? d : 0.0;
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
    return Parser(text).document();
}
