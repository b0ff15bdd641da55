/*
 * Walks the bytes of an INI file and collects the lines whose value holds streamed data that
 * cannot be read within bounds. damagedValues drives the work: readLine cuts out one logical line
 * and notes its '=', valueTexts unescapes what follows into one text or several list items, and
 * damageOf tries each text with BoundedDataStream. The functions share no state; the position
 * passed back into readLine carries it through the file. The splitting and unescaping must stay in
 * step with QSettings, or a text would be judged that differs from the one QSettings loads.
 */
#include "IniValues.h"

#include "BoundedDataStream.h"

#include <QStringDecoder>
#include <QStringList>
#include <QVariant>

namespace {

bool isSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

bool isSpecial(char ch)
{
    return ch == '\n' || ch == '\r' || ch == '"' || ch == ';' || ch == '=' || ch == '\\';
}

// One logical line from pos on, as QSettings splits its INI file: a line
// break inside quotes or after a backslash does not end it; a ';' at its
// start makes it a comment, elsewhere outside quotes ends it.
bool readLine(const QByteArray &data, qsizetype &pos, qsizetype &lineStart, qsizetype &lineLength, qsizetype &equalsPos)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    lineStart = pos;
    while (lineStart < size && isSpace(data.at(lineStart)))
        ++lineStart;
    qsizetype i = lineStart;
    while (i < size) {
        char ch = data.at(i);
        while (!isSpecial(ch)) {
            if (++i == size)
                goto done;
            ch = data.at(i);
        }
        ++i;
        // Only the first '=' outside quotes divides key from value: in a=b=c it is the one at
        // index 1.
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                // The break stays unread and the next call skips it as leading space. For a=1, a
                // line feed and b=2, this call ends with pos 3 and length 3, and the next line
                // starts at 4.
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            // The escaped byte is passed over unexamined, so an escaped quote does not toggle
            // inQuotes. A CR LF pair counts as one break.
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            // A comment is skipped together with its line break and any blank lines. Moving
            // lineStart along lets the same test recognise another comment right behind it.
            if (i == lineStart + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isSpace(data.at(i)))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                // Stepping back leaves the ';' to the next call, which finds it at its line start
                // and skips the rest as a comment.
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    lineLength = i - lineStart;
    // The length is zero only when the data is used up, which ends the caller's loop.
    return lineLength > 0;
}

// Characters before limit were fixed by an escape or a closing quote and stay. If a letter and an
// escaped tab are followed by two plain spaces, limit is 2: the spaces go, the tab stays.
void chopTrailingSpaces(QString &text, qsizetype limit)
{
    qsizetype n = text.size();
    while (n > limit && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QLatin1Char('\t')))
        --n;
    text.truncate(n);
}

int hexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// A value's texts, unescaped as QSettings does: one, or the items of a list
// (commas outside quotes).
QStringList valueTexts(const QByteArray &value)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                      {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QStringList items;
    QString text;
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    const qsizetype size = value.size();
    qsizetype i = 0;
    auto skipSpaces = [&] {
        while (i < size && (value.at(i) == ' ' || value.at(i) == '\t'))
            ++i;
    };
    skipSpaces();
    qsizetype chopLimit = 0;
    while (i < size) {
        const char ch = value.at(i);
        if (ch == '\\') {
            ++i;
            if (i >= size)
                break;
            const char code = value.at(i++);
            bool simple = false;
            for (const auto &escape : escapes) {
                if (code == escape[0]) {
                    text += QLatin1Char(escape[1]);
                    simple = true;
                    break;
                }
            }
            if (simple) {
                chopLimit = text.size();
                continue;
            }
            if (code == 'x' && i < size && hexValue(value.at(i)) >= 0) {
                char32_t number = 0;
                // Takes as many hex digits as follow, but only the low 16 bits survive: \x41 goes
                // 4, then 65, the letter A, while \x12345 becomes U+2345.
                while (i < size && hexValue(value.at(i)) >= 0)
                    number = (number << 4) + char32_t(hexValue(value.at(i++)));
                text += QChar(char16_t(number));
            } else if (code >= '0' && code <= '7') {
                char32_t number = char32_t(code - '0');
                // Octal works the same way: \101 goes 1, 8, 65.
                while (i < size && value.at(i) >= '0' && value.at(i) <= '7')
                    number = (number << 3) + char32_t(value.at(i++) - '0');
                text += QChar(char16_t(number));
            } else if (code == '\n' || code == '\r') {
                // An escaped line break adds nothing to the text, and neither does an unknown
                // escape.
                if (i < size && (value.at(i) == '\n' || value.at(i) == '\r') && value.at(i) != code)
                    ++i;
            }
            chopLimit = text.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = text.size();
            }
        } else if (ch == ',' && !inQuotes) {
            // An item that had quotes anywhere keeps its trailing spaces.
            if (!quoted)
                chopTrailingSpaces(text, chopLimit);
            isList = true;
            items.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
        } else {
            // Starting one past i takes a comma inside quotes as plain text and guarantees
            // progress.
            qsizetype j = i + 1;
            while (j < size && value.at(j) != '\\' && value.at(j) != '"' && value.at(j) != ',')
                ++j;
            text += QString(fromUtf8(QByteArrayView(value).sliced(i, j - i)));
            i = j;
        }
    }
    if (!quoted)
        chopTrailingSpaces(text, chopLimit);
    // Without a comma outside quotes there is still one text, empty for an empty value.
    if (isList)
        items.append(text);
    else
        items = QStringList{text};
    return items;
}

// Why a value's text is one QSettings would stream in and that is not within
// the bounds; empty for any other.
QString damageOf(const QString &text)
{
    if (!text.endsWith(QLatin1Char(')')))
        return QString();
    QDataStream::Version version;
    qsizetype offset = 0;
    if (text.startsWith(QLatin1String("@Variant("))) {
        version = QDataStream::Qt_4_0;
        offset = 9;
    } else if (text.startsWith(QLatin1String("@DateTime("))) {
        version = QDataStream::Qt_5_6;
        offset = 10;
    } else {
        return QString();
    }
    // The offset is the length of the prefix. Each character up to U+00FF turns back into the one
    // byte it stood for; the closing parenthesis stays as the last byte.
    BoundedDataStream in(QStringView(text).sliced(offset).toLatin1(), version);
    QVariant value;
    return in.read(&value) ? QString() : in.error();
}

} // namespace

namespace IniValues {

QList<Damaged> damagedValues(const QByteArray &file)
{
    QList<Damaged> damaged;
    // A byte order mark QSettings skips.
    const qsizetype bom = file.startsWith("\xef\xbb\xbf") ? 3 : 0;
    const QByteArray data = file.mid(bom);
    qsizetype pos = 0;
    qsizetype lineStart = 0;
    qsizetype lineLength = 0;
    qsizetype equalsPos = -1;
    while (readLine(data, pos, lineStart, lineLength, equalsPos)) {
        // Section headers and lines without '=' hold no value. Reading at lineStart is within
        // range because readLine returned a non-empty line.
        if (data.at(lineStart) == '[' || equalsPos < 0)
            continue;
        // For "k = 5" the '=' is at 2 and the length is 5, so this takes 2 bytes from 3 on.
        const QByteArray value = data.mid(equalsPos + 1, lineStart + lineLength - equalsPos - 1);
        const QStringList texts = valueTexts(value);
        for (const QString &text : texts) {
            const QString why = damageOf(text);
            if (why.isEmpty())
                continue;
            const QByteArray key = data.mid(lineStart, equalsPos - lineStart).trimmed();
            // Positions were counted without the byte order mark, so it is added back to give
            // offsets into the file. The key is cut to 200 bytes.
            damaged.append({lineStart + bom, lineLength, QString::fromUtf8(key.left(200)), why});
            // One bad list item condemns the whole line, so a line is reported once.
            break;
        }
    }
    return damaged;
}

} // namespace IniValues
