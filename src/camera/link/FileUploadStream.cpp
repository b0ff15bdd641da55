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
    const QByteArray piece = m_file.read(qMin(kPieceSize, m_total - m_handed));
    if (piece.isEmpty()) {
        // The file shrank or became unreadable under the upload.
        m_failed = true;
        return QByteArray();
    }
    m_handed += piece.size();
    m_inFlight.push_back(piece.size());
    return piece;
}

void FileUploadStream::pieceWritten()
{
    if (m_inFlight.isEmpty())
        return;
    m_done += m_inFlight.takeFirst();
}
