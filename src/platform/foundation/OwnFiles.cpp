/*
 * Checks the program's own files before they are read and moves aside or reports those that do not
 * pass. The checks start with lstat(), so a link is judged as a link; read() then repeats them on
 * the opened descriptor. prepareSettings() builds on prepare() and read() and rewrites the file
 * without its damaged lines. Calls that look at a file and then change it hold one recursive mutex
 * throughout, because they call each other.
 */
#include "OwnFiles.h"

#include "IniValues.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString describe(const struct stat &status)
{
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("a symbolic link");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("a directory");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("a FIFO");
    return QStringLiteral("no regular file");
}

// Looks at the owner and the write bits alone: mode 0644 passes, while 0664 gives "writable by
// others (mode 0664)". Being readable by others is no reason here; makePrivate() deals with that.
QString untrustedStatus(const struct stat &status)
{
    if (status.st_uid != ::geteuid())
        return QStringLiteral("owned by user %1, not by this user").arg(status.st_uid);
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("writable by others (mode %1)").arg(status.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return QString();
}

// One look and one move at a time: two threads that met the same FIFO would
// otherwise each move it aside, the second removing what the first kept.
QRecursiveMutex &filesMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

// A file left in place says why once per run, not at each of its reads.
bool firstTime(const QString &what)
{
    static QMutex mutex;
    static QSet<QString> said;
    QMutexLocker lock(&mutex);
    if (said.contains(what))
        return false;
    said.insert(what);
    return true;
}

void warn(OwnFiles::LogCategory category, const QString &text)
{
    qCWarning(category).noquote() << text;
}

// Moves path aside as damaged and says so.
void damaged(const QString &path, const QString &why, OwnFiles::LogCategory category, const QString &what)
{
    const QString aside = path + QStringLiteral(".damaged");
    warn(category, QStringLiteral("%1 %2 is %3: moved aside to %4; the defaults are used until it is written again")
                       .arg(what, path, why, aside));
    OwnFiles::moveAside(path, aside);
}

// Handles a file that is not to be read; true when it is gone from path.
bool distrust(const QString &path, const QString &why, OwnFiles::LogCategory category, const QString &what,
              OwnFiles::Untrusted untrusted)
{
    // The reason is part of the key, so a file that later fails for another reason is reported
    // again. False tells the caller that the file still stands at path.
    if (untrusted == OwnFiles::Untrusted::LeaveInPlace) {
        if (firstTime(path + why))
            warn(category, QStringLiteral("%1 %2 is %3: not read; the defaults are used").arg(what, path, why));
        return false;
    }
    const QString aside = path + QStringLiteral(".untrusted");
    warn(category,
         QStringLiteral("%1 %2 is %3: not read, moved aside to %4; the defaults are used").arg(what, path, why, aside));
    OwnFiles::moveAside(path, aside);
    return true;
}

} // namespace

namespace OwnFiles {

QString notARegularFile(const QString &path)
{
    struct stat status;
    // A failed lstat() counts as nothing there, which gives the same empty answer as a regular
    // file.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return QString();
    return describe(status);
}

void removeEntry(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return;
    if (S_ISDIR(status.st_mode))
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void moveAside(const QString &path, const QString &aside)
{
    // The old entry goes first, since rename() cannot replace a directory that holds something or
    // put a file over a directory.
    removeEntry(aside);
    // When the rename fails, path is cleared all the same, so that the next write finds the name
    // free.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        removeEntry(path);
}

QString untrusted(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return QString();
    return untrustedStatus(status);
}

bool prepare(const QString &path, qint64 maxBytes, LogCategory category, const QString &what, Untrusted untrusted)
{
    QMutexLocker lock(&filesMutex());
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return true;
    if (!S_ISREG(status.st_mode)) {
        damaged(path, describe(status), category, what);
        return true;
    }
    if (const QString why = untrustedStatus(status); !why.isEmpty())
        return distrust(path, why, category, what, untrusted);
    // A file of exactly maxBytes still passes. After the move nothing is left at path, so the
    // answer is true here too.
    if (status.st_size > maxBytes) {
        damaged(path, QStringLiteral("%1 bytes long, more than %2").arg(status.st_size).arg(maxBytes), category, what);
    }
    return true;
}

void makePrivate(const QString &path)
{
    QMutexLocker lock(&filesMutex());
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the call fail when anything stands at path, even a dangling link, so this
    // creates a new file or touches nothing. The mode is given at creation, so there is no moment
    // at which others could open it.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    struct stat status;
    // Reached when the file could not be created, mostly because it exists. For mode 0644 the mask
    // 077 leaves 044, so it is narrowed to 0600; for 0600 it leaves 0 and nothing is done.
    if (::lstat(name.constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        (status.st_mode & 077) != 0)
        ::chmod(name.constData(), 0600);
}

std::optional<QByteArray> read(const QString &path, qint64 maxBytes, LogCategory category, const QString &what)
{
    QMutexLocker lock(&filesMutex());
    if (!prepare(path, maxBytes, category, what, Untrusted::MoveAside))
        return std::nullopt;
    // Opened without following a link nor waiting for a writer; what was
    // opened is checked again, as something else may have taken its place.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is the normal first run, and also what remains after prepare() moved a
        // damaged one aside, so it gives no further warning.
        if (errno != ENOENT)
            damaged(path, QString::fromLocal8Bit(std::strerror(errno)), category, what);
        return std::nullopt;
    }
    struct stat status;
    QByteArray bytes;
    QString why;
    // fstat() describes the file that was opened, whatever the name points to by now.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        why = QStringLiteral("no regular file");
    } else if (const QString untrusted = untrustedStatus(status); !untrusted.isEmpty()) {
        why = untrusted;
    } else {
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            if (n == 0)
                break;
            // Tested before the append, so bytes does not grow past maxBytes even when the file
            // grew after prepare() measured it.
            if (bytes.size() + n > maxBytes) {
                why = QStringLiteral("longer than %1 bytes").arg(maxBytes);
                break;
            }
            bytes.append(buffer, n);
        }
    }
    ::close(fd);
    if (!why.isEmpty()) {
        damaged(path, why, category, what);
        return std::nullopt;
    }
    return bytes;
}

bool prepareSettings(const QString &path, LogCategory category, const QString &what, Untrusted untrusted)
{
    QMutexLocker lock(&filesMutex());
    if (!prepare(path, kMaxSettingsBytes, category, what, untrusted))
        return false;
    const std::optional<QByteArray> bytes = read(path, kMaxSettingsBytes, category, what);
    // Either there was no file, or read() has already warned and moved it aside.
    if (!bytes)
        return true;
    const QList<IniValues::Damaged> damaged = IniValues::damagedValues(*bytes);
    if (damaged.isEmpty())
        return true;
    // Copies the stretches between the damaged lines. With 100 bytes and one damaged line at 20 of
    // length 10, kept gets bytes 0 to 19 and then 30 to 99. The entries must be in ascending order
    // without overlap, or the length given to sliced() would be negative.
    QByteArray kept;
    qsizetype from = 0;
    for (const IniValues::Damaged &line : damaged) {
        kept += QByteArrayView(*bytes).sliced(from, line.lineStart - from);
        from = line.lineStart + line.lineLength;
    }
    kept += QByteArrayView(*bytes).sliced(from);
    const QString aside = path + QStringLiteral(".damaged");
    for (const IniValues::Damaged &line : damaged) {
        warn(category, QStringLiteral("%1 %2: the value of \"%3\" is damaged (%4): left out, the file as it was "
                                      "kept as %5")
                           .arg(what, path, line.key, line.why, aside));
    }
    // The original is renamed before the new file is written, so it is kept whole under the other
    // name. QSaveFile writes to a temporary file that takes the name path at commit().
    moveAside(path, aside);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // Set before the first byte is written, so the contents are at no time readable by others.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(kept);
        file.commit();
    }
    return true;
}

void setAside(const QString &path, const QString &why, LogCategory category, const QString &what)
{
    QMutexLocker lock(&filesMutex());
    damaged(path, QStringLiteral("damaged (%1)").arg(why), category, what);
}

} // namespace OwnFiles
