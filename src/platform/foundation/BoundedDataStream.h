#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Reads QDataStream's format from a file of ours within bounds. Such bytes
// may come from an earlier version or be damaged: nesting is bounded, no
// length or count is believed beyond the bytes that follow it, and only the
// value types our archives hold are read, so damaged bytes are refused whole
// (error() says where and why) rather than overflowing the stack or asking for
// gigabytes, as QDataStream's own reader would.
class BoundedDataStream
{
public:
    // The longest archive: four times the largest reply one is made from (the
    // feed or the firmware information, 8 MB; a JSON number of 2 bytes takes
    // up to 9 in the stream, text twice its UTF-8 size).
    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;
    // Lists and maps inside one another, the archive's own map the first; the
    // deepest of ours, a feed's hot photo, lies 4 deep.
    static constexpr int kMaxDepth = 64;
    // Values in one archive, keys and list items included: an 8 MB reply
    // holds at most about 4 million.
    static constexpr qint64 kMaxItems = 4 * 1024 * 1024;

    // Qt_6_0, our archives' format (a value is its type, a null flag and its
    // data), or Qt_4_0, the one of QSettings' "@Variant(…)" (without the flag).
    explicit BoundedDataStream(const QByteArray &bytes, QDataStream::Version version = QDataStream::Qt_6_0);

    // Each reads one value; false (and error() set) when the bytes hold none
    // within the bounds. After a failure every read fails.
    bool read(quint32 *out);
    bool read(qint32 *out);
    bool read(QString *out);
    bool read(QByteArray *out);
    bool read(QVariant *out);
    bool read(QVariantMap *out);

    bool atEnd() const { return m_pos == m_size; }
    // "byte N: what was wrong"; empty while nothing failed.
    QString error() const { return m_error; }

private:
    template <typename T> bool number(T *out);
    bool counted();
    bool enter();
    bool countFits(quint32 count, qint64 minimum);
    bool variant(QVariant *out);
    bool map(QVariantMap *out);
    bool fail(const QString &what);

    QByteArray m_bytes; // shared, not copied: kept alive while read
    const uchar *m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    qint64 m_items = 0;
    int m_depth = 0;
    bool m_nullFlag;
    QString m_error;
};
