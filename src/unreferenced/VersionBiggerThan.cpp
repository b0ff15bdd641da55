#include "VersionBiggerThan.h"

#include "VersionCompare.h"

bool isVersionBiggerThan(const QString &version, const QString &other)
{
    // Newer than other is exactly: other is older than this one.
    return isVersionSmallerThan(other, version);
}
