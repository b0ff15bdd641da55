/*
 * Works out where the application's folders are and creates them when missing. under() picks the
 * place, below home() or from QStandardPaths, ensure() makes the missing levels, and keptPrivate()
 * closes the documents and config folders to others. The pictures folder goes another way, with a
 * plain mkpath() and no change of mode.
 */
#include "Paths.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString under(const char *sub, QStandardPaths::StandardLocation location)
{
    const QString root = Paths::home();
    if (!root.isEmpty())
        return QDir(root).filePath(QString::fromLatin1(sub));
    QString path = QStandardPaths::writableLocation(location);
    // The platform's documents folder is the user's own, so the application's documents go into a
    // folder inside its data location instead.
    if (location == QStandardPaths::DocumentsLocation)
        path = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                   .filePath(QStringLiteral("Documents"));
    return path;
}

// A folder of ours that others may enter (left 0777 by a copy or a tool) is
// made for the user alone again: it holds account data and service keys.
QString keptPrivate(const QString &path)
{
    struct stat status;
    const QByteArray name = QFile::encodeName(path);
    // lstat() does not follow a link, so a link is left alone, as is another user's folder. Mode
    // 0755 & 077 is 055 and goes on to chmod(); 0700 & 077 is 0 and returns here.
    if (path.isEmpty() || ::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid() || (status.st_mode & 077) == 0)
        return path;
    if (::chmod(name.constData(), 0700) == 0) {
        qCWarning(lcApp).noquote() << QStringLiteral("folder %1 was open to others (mode %2): made 0700 again")
                                          .arg(path)
                                          .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    } else {
        qCWarning(lcApp).noquote() << QStringLiteral("folder %1 is open to others (mode %2) and stays so: %3")
                                          .arg(path)
                                          .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'))
                                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    return path;
}
} // namespace

namespace Paths {

// A variable that is set but empty counts as unset, since the callers test for an empty string.
QString home()
{
    return qEnvironmentVariable("ZORVIK_HOME");
}

QString documents()
{
    // ensure() must come first: keptPrivate() does nothing for a folder that does not exist.
    return keptPrivate(ensure(under("Documents", QStandardPaths::DocumentsLocation)));
}

QString caches()
{
    return ensure(under("Caches", QStandardPaths::CacheLocation));
}

QString config()
{
    return keptPrivate(ensure(under("Config", QStandardPaths::AppConfigLocation)));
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
    // Collects the missing levels from the innermost outwards and prepends each, so the outermost
    // is created first, as mkdir() makes one level at a time. With /a present and /a/b/c wanted,
    // the list is /a/b, /a/b/c. Existing levels keep their mode.
    QStringList missing;
    for (QString level = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo::exists(level);
         level = QFileInfo(level).path()) {
        missing.prepend(level);
        // The root is its own parent; without this stop the loop would not end if it were reported
        // missing.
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
    // Execute bits are not in the mask, so they alone do not cause a change.
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (f.exists() && (f.permissions() & others))
        f.setPermissions(kOwnerOnly);
}

} // namespace Paths
