/*
 * Reads a file in pieces and recycles their buffers: nextPiece hands a piece out and queues it,
 * and pieceWritten moves the oldest queued one to the spares, where nextPiece looks for its next
 * buffer. Completed writes must therefore be reported in the order the pieces were handed out.
 */
#include "FileUploadStream.h"

bool FileUploadStream::open(const QString &path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_total = m_file.size();
    return m_total > 0;
}

QByteArray FileUploadStream::nextPiece()
{
    if (m_failed || m_handed >= m_total)
        return QByteArray();
    // A file of 2.5 MiB goes out as 1 MiB, 1 MiB and 512 KiB.
    const qint64 want = qMin(kPieceSize, m_total - m_handed);
    QByteArray piece = m_spare.isEmpty() ? QByteArray() : m_spare.takeLast();
    // Only a piece nobody else holds any more is filled in place.
    if (!piece.isDetached())
        piece = QByteArray();
    piece.resize(want);
    const qint64 n = m_file.read(piece.data(), want);
    if (n <= 0) {
        // The file shrank or became unreadable under the upload.
        m_failed = true;
        return QByteArray();
    }
    // After a short read the next call continues from the bytes actually read.
    piece.resize(n);
    m_handed += n;
    m_inFlight.push_back(piece);
    return piece;
}

void FileUploadStream::pieceWritten()
{
    if (m_inFlight.isEmpty())
        return;
    QByteArray piece = m_inFlight.takeFirst();
    m_done += piece.size();
    m_spare.push_back(std::move(piece));
}

QString FileUploadStream::errorString() const
{
    if (m_file.isOpen() && m_total <= 0)
        return QStringLiteral("the file is empty");
    if (m_failed && m_file.error() == QFileDevice::NoError)
        return QStringLiteral("it ends before the size it had when the upload began");
    return m_file.errorString();
}
