#pragma once

#include <QByteArray>
#include <QString>

// The MD5 digest of all the bytes as 32 lower-case hex digits. Any thread.
QString MD5(const QByteArray &data);

// The MD5 of a file's bytes the same way, read in pieces so that a firmware
// image never sits in memory whole; empty when the file cannot be read. Any
// thread, but it reads the whole file: not on the main thread.
QString fileMD5(const QString &path);
