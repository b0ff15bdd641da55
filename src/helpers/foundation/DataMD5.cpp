#include "DataMD5.h"

#include <QCryptographicHash>

QString MD5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}
