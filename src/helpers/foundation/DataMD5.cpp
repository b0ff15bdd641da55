/*
 * Computes MD5 digests of bytes in memory or of a file's contents, as hex text.
 */
#include "DataMD5.h"

#include <QCryptographicHash>
#include <QFile>

QString MD5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QString fileMD5(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // A read that fails part-way gives the empty text, not a digest of the part read.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}
