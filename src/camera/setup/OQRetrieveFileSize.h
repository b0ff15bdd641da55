#pragma once

#include <QString>

// The size in bytes of the file at path, 0 when no file is there.
namespace OQRetrieveFileSize {
quint64 fileSizeAtPath(const QString &path);
} // namespace OQRetrieveFileSize
