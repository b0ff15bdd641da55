/*
 * Looks up a file's size; 0 also stands for an empty path or a directory.
 */
#include "OQRetrieveFileSize.h"

#include <QFileInfo>

namespace OQRetrieveFileSize {

quint64 fileSizeAtPath(const QString &path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    return info.exists() && info.isFile() ? quint64(info.size()) : 0;
}

} // namespace OQRetrieveFileSize
