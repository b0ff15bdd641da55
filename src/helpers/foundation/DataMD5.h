#pragma once

#include <QByteArray>
#include <QString>

// The MD5 digest of all the bytes as 32 lower-case hex digits. Any thread.
QString MD5(const QByteArray &data);
