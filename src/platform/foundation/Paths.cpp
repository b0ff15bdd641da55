#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString under(const char *sub, QStandardPaths::StandardLocation location)
{
    const QString root = Paths::home();
    if (!root.isEmpty())
        return QDir(root).filePath(QString::fromLatin1(sub));
    QString path = QStandardPaths::writableLocation(location);
    if (location == QStandardPaths::DocumentsLocation)
        path = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                   .filePath(QStringLiteral("Documents"));
    return path;
}
} // namespace

namespace Paths {

QString home()
{
    return qEnvironmentVariable("ZORVIK_HOME");
}

QString documents()
{
    return ensure(under("Documents", QStandardPaths::DocumentsLocation));
}

QString caches()
{
    return ensure(under("Caches", QStandardPaths::CacheLocation));
}

QString config()
{
    return ensure(under("Config", QStandardPaths::AppConfigLocation));
}

QString pictures()
{
    // The photo library is the user's, not ours: made as any folder of theirs.
    const QString root = home();
    const QString path = !root.isEmpty() ? QDir(root).filePath(QStringLiteral("Pictures"))
                                         : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

QString ensure(const QString &path)
{
    if (path.isEmpty())
        return path;
    QStringList missing;
    for (QString level = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo::exists(level);
         level = QFileInfo(level).path()) {
        missing.prepend(level);
        if (QFileInfo(level).path() == level)
            break;
    }
    for (const QString &level : std::as_const(missing))
        QDir().mkdir(level, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

void keepPrivate(const QString &file)
{
    QFile f(file);
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (f.exists() && (f.permissions() & others))
        f.setPermissions(kOwnerOnly);
}

} // namespace Paths
