/*
 * Saves, reads, deletes and moves files in fixed folders under the app's documents and caches.
 * Methods that reach a file by name first require a bare name, so a path is not accepted in its
 * place. Saved video data goes to the image folder, where the lookup, read and delete methods also
 * work, while moveFilePath brings a ".tmp" file into the documents folder under a name that
 * getSaveName finds free.
 */
#include "HVFileUtil.h"

#include "Paths.h"
#include "PhotoLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {
bool writeAtomically(const QString &folder, const QString &fileName, const QByteArray &data)
{
    if (!HVFileUtil::isBareName(fileName) || !QDir().mkpath(folder))
        return false;
    QSaveFile file(QDir(folder).filePath(fileName));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an existing file as it was.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

QString numbered(const QString &base, int k, const QString &ext)
{
    const QString stem = base + QLatin1Char('(') + QString::number(k) + QLatin1Char(')');
    // A null extension means the name had no dot: "movie" becomes "movie(1)", while "movie." has
    // an empty one and becomes "movie(1).".
    return ext.isNull() ? stem : stem + QLatin1Char('.') + ext;
}
} // namespace

QString HVFileUtil::getPath()
{
    return Paths::documents();
}

QString HVFileUtil::imageFolder()
{
    return QDir(Paths::caches()).filePath(QStringLiteral("QuonImage"));
}

QString HVFileUtil::thumbFolder()
{
    return getPath() + QStringLiteral("/thump");
}

QString HVFileUtil::moveSourceFolder()
{
    return getPath() + QStringLiteral("/tmp");
}

bool HVFileUtil::isBareName(const QString &fileName)
{
    return PhotoLibrary::isPlainName(fileName);
}

QString HVFileUtil::baseOfName(const QString &fileName)
{
    // The last dot counts, so "a.b.mp4" splits into "a.b" and "mp4".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString HVFileUtil::extensionOfName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QString HVFileUtil::getSaveName(const QString &fileName)
{
    if (!isBareName(fileName))
        return QString();
    const QStringList names =
        QDir(getPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QString base = baseOfName(fileName);
    const QString ext = extensionOfName(fileName);

    QStringList matching;
    for (const QString &name : names) {
        // A loose match: "clip" also picks up "myclip.mp4". That can only make the search below
        // skip a number, not reuse a taken name.
        if (name.contains(base))
            matching << name;
    }
    if (!matching.contains(fileName))
        return fileName;
    // The single match is the file itself, so the name with (1) cannot exist yet.
    if (matching.size() == 1)
        return numbered(base, 1, ext);

    // With "clip.mp4", "clip(1).mp4" and "clip(3).mp4" present, the set holds 1 and 3 and the
    // result is "clip(2).mp4".
    QSet<int> inUse;
    for (const QString &name : matching) {
        const qsizetype open = name.indexOf(QLatin1Char('('));
        if (open < 0)
            continue;
        const qsizetype close = name.indexOf(QLatin1Char(')'), open + 1);
        // Text that is not a number gives 0, which blocks nothing because candidates start at 1.
        inUse.insert(name.mid(open + 1, close < 0 ? -1 : close - open - 1).toInt());
    }
    // More candidates than numbers in use, so one is free; a name taken in a
    // form the numbers missed is skipped too.
    const QSet<QString> taken(names.cbegin(), names.cend());
    for (int k = 1;; ++k) {
        if (!inUse.contains(k) && !taken.contains(numbered(base, k, ext)))
            return numbered(base, k, ext);
    }
}

bool HVFileUtil::saveVideoDataFilePath(const QByteArray &data, const QString &fileName)
{
    return writeAtomically(imageFolder(), fileName, data);
}

bool HVFileUtil::isFileExist(const QString &fileName)
{
    return isBareName(fileName) && QFileInfo(QDir(imageFolder()).filePath(fileName)).isFile();
}

std::optional<QByteArray> HVFileUtil::getFileData(const QString &fileName)
{
    if (!isBareName(fileName))
        return std::nullopt;
    QFile file(QDir(imageFolder()).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty file gives an empty array, which callers can tell from the nullopt of a file that
    // did not open.
    return file.readAll();
}

bool HVFileUtil::deleteFilePath(const QString &fileName)
{
    return isBareName(fileName) && QFile::remove(QDir(imageFolder()).filePath(fileName));
}

bool HVFileUtil::saveThumbDataFilePath(const QByteArray &data, const QString &fileName)
{
    return writeAtomically(thumbFolder(), fileName, data);
}

bool HVFileUtil::moveFilePath(const QString &fileName)
{
    if (!isBareName(fileName))
        return false;
    // The suffix is added to the whole name, so "a.mp4" is looked for as "a.mp4.tmp".
    const QString source = QDir(moveSourceFolder()).filePath(fileName + QStringLiteral(".tmp"));
    const QString target = getSaveName(fileName);
    if (target.isEmpty() || !QFileInfo(source).isFile())
        return false;
    // QFile::rename does not overwrite, so if the chosen name is taken in the meantime the move
    // fails and the source stays.
    return QFile::rename(source, QDir(getPath()).filePath(target));
}
