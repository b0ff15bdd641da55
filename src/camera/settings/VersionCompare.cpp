#include "VersionCompare.h"

#include "HVSettingUtil.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace {

qint32 partValue(const QString &part)
{
    const qint64 v = HVSettingUtil::integerValue(part);
    return qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

float lastPartValue(const QString &part)
{
    const QStringList fields = part.split(QLatin1Char('-'));
    // The number itself may not carry a sign here: "-" only ever starts a suffix.
    float value = float(HVSettingUtil::integerValue(fields.constFirst()));
    if (fields.size() > 1)
        value -= 0.5f;
    return value;
}

} // namespace

bool isVersionSmallerThan(const QString &version, const QString &other)
{
    QStringList a = version.split(QLatin1Char('.'));
    QStringList b = other.split(QLatin1Char('.'));
    // Before, different part counts always answered NO, so "1.0" never counted
    // as older than "1.0.7" and such a camera escaped the forced update.
    while (a.size() < b.size())
        a.append(QStringLiteral("0"));
    while (b.size() < a.size())
        b.append(QStringLiteral("0"));

    const qsizetype n = a.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const qint32 pa = partValue(a.at(i));
        const qint32 pb = partValue(b.at(i));
        if (pa != pb)
            return pa < pb;
    }
    return lastPartValue(a.constLast()) < lastPartValue(b.constLast());
}
