#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// A file handed to the data socket piece by piece, so an upload keeps a few
// pieces in memory whatever the file's size. The socket gets the next piece
// as each one goes out; the share sent counts the pieces done plus the
// partial write of the one on the wire.
class FileUploadStream
{
public:
    static constexpr qint64 kPieceSize = 1 << 20;
    // Pieces handed to the socket ahead of the one it is writing, so the wire
    // never waits for the disk.
    static constexpr int kPiecesAhead = 2;

    // False when the file cannot be read or is empty.
    bool open(const QString &path);
    qint64 total() const { return m_total; }

    // The next piece to write, or empty when every byte has been handed out
    // (or the file could not be read any further, see failed()).
    QByteArray nextPiece();
    // One handed-out piece has gone out completely.
    void pieceWritten();
    // Bytes on their way: the complete pieces plus partial of the current one.
    qint64 sent(qint64 partial = 0) const { return m_done + partial; }
    bool isComplete() const { return m_total > 0 && m_done >= m_total && m_inFlight.isEmpty(); }
    // Pieces handed out and not yet written.
    int piecesInFlight() const { return int(m_inFlight.size()); }
    bool failed() const { return m_failed; }
    QString fileName() const { return m_file.fileName(); }
    // Why open() or a read failed.
    QString errorString() const;

private:
    QFile m_file;
    qint64 m_total = 0;
    qint64 m_handed = 0;
    qint64 m_done = 0;
    QList<QByteArray> m_inFlight;
    // Pieces that have gone out, kept to be filled again: a fresh megabyte
    // for every piece costs the upload more than the copy itself.
    QList<QByteArray> m_spare;
    bool m_failed = false;
};
