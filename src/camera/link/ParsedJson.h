#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <utility>
#include <vector>

struct ParsedJsonToken;
struct ParsedJsonDocument;
struct ParsedJsonReading;

// A JSON value read once into a flat list of tokens over its text. Nothing is
// decoded while reading: the camera's stream is framed and routed by message
// id at close to the speed of a byte scan, and a value becomes Qt's types only
// when a reader asks for it. Objects read from the stream record their
// members only; the contents of a member list or object (a listing's
// thousands of entries) are checked, and recorded when someone reads them.
// Copies are cheap and share the text.
//
// The grammar is the camera's, the one every reader of its JSON uses: JSON
// (RFC 8259: UTF-8 only, no leading zeros) that keeps raw control characters
// inside strings (the camera writes them), integers as qint64, numbers past the
// double's range as infinity, nesting deeper than kMaxDepth refused.
class ParsedJson
{
public:
    enum class Kind : quint8 { Null, Bool, Number, String, Array, Object };

    // Nesting deeper than this is refused rather than risking the stack: an
    // object in an object ... 64 levels in all is read, 65 are not.
    static constexpr int kMaxDepth = 64;

    ParsedJson() = default; // no value: isValid() is false

    // The value of a complete text (white space around it allowed); invalid
    // when the text is not JSON.
    static ParsedJson parse(const QByteArray &text);
    // The object at the start of the bytes, whatever follows it; *used is its
    // length. On failure *incomplete tells whether the bytes ended too soon.
    static bool parseObjectPrefix(const char *data, qsizetype length, ParsedJson *out, qsizetype *used,
                                  bool *incomplete);

    // Reads an object whose bytes arrive in pieces. data holds the bytes from
    // its opening brace received so far (the same first bytes at every call,
    // more of them); reading keeps what was read between calls, so each byte
    // is read once however the object is cut. *used is how far it has read:
    // on Complete the object's length (and *out the object), on OverDeep the
    // length of an object that closes but nests deeper than kMaxDepth (read
    // through to its end, not recorded), on the others how far it read. On
    // Invalid (a byte the grammar cannot take), openAtFault (when given)
    // receives where the objects still open around that byte begin: each of
    // them fails at the same byte. Bytes inside a string that are not UTF-8
    // do not stop the reading: an object holding them that closes is Refused
    // (*out is the object, so its members can still be looked at, but it is
    // not JSON), and openAtFault receives where the objects around such
    // bytes begin (the outermost left out): they are refused as well. Offsets
    // in openAtFault are relative to data, in no particular order. reading is
    // empty again after all but NeedsMore.
    enum class Progress { Complete, NeedsMore, Invalid, OverDeep, Refused };
    static Progress readObject(const char *data, qsizetype length, std::shared_ptr<ParsedJsonReading> &reading,
                               ParsedJson *out, qsizetype *used, std::vector<quint32> *openAtFault = nullptr);

    // The length of the UTF-8 sequence at s (no overlong forms, no
    // surrogates, nothing past U+10FFFF); 0 when the bytes end inside one
    // that is valid so far, -1 when it is not UTF-8.
    static int utf8SequenceLength(const char *s, qsizetype available);

    bool isValid() const { return bool(m_doc); }
    Kind kind() const;
    bool isObject() const { return kind() == Kind::Object; }
    bool isArray() const { return kind() == Kind::Array; }
    // Members of an object or elements of an array; 0 for the rest.
    qsizetype size() const;
    // The value's own bytes, as received.
    QByteArray text() const;

    // The value of the last member with this name (as a dictionary keeps it),
    // invalid when there is none or this is not an object.
    ParsedJson member(QAnyStringView name) const;
    bool contains(QAnyStringView name) const { return member(name).isValid(); }
    // That member in Qt's form (an invalid QVariant when missing).
    QVariant value(QAnyStringView name) const { return member(name).toVariant(); }
    // The members of an object in the order of the text, repeated names kept.
    QList<std::pair<QString, ParsedJson>> members() const;
    // The elements of an array, in order.
    QList<ParsedJson> elements() const;

    // For an object read as Refused: the same object with the elements of its
    // top-level arrays named in lists (a listing's entries, the settings)
    // that hold bytes that are not UTF-8 left out, their texts appended to
    // leftOut. Invalid when such bytes stand anywhere else (a member's name,
    // any other value): then the object cannot be read.
    ParsedJson withoutElementsThatAreNotUtf8(const QList<QLatin1String> &lists, QList<QByteArray> *leftOut) const;

    // Qt's forms: objects become QVariantMap, arrays QVariantList, integers
    // qint64, other numbers double, strings QString, null an invalid QVariant.
    QVariant toVariant() const;
    QVariantMap toVariantMap() const;   // empty unless an object
    QVariantList toVariantList() const; // empty unless an array
    QString toString() const;           // a string's text, else empty

private:
    ParsedJson(std::shared_ptr<const ParsedJsonDocument> doc, quint32 index) : m_doc(std::move(doc)), m_index(index) {}
    const ParsedJsonToken &token() const;
    // This container with its contents recorded (read again from its text
    // when the first reading only checked them).
    ParsedJson read() const;

    std::shared_ptr<const ParsedJsonDocument> m_doc;
    quint32 m_index = 0;
};

Q_DECLARE_METATYPE(ParsedJson)
