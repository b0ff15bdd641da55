#include "Paths.h"

#include <QDir>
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
    const QString root = home();
    if (!root.isEmpty())
        return ensure(QDir(root).filePath(QStringLiteral("Pictures")));
    return ensure(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

QString ensure(const QString &path)
{
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

} // namespace Paths
