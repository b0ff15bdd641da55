#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// File helpers for an image folder in the caches folder ("QuonImage"), a
// thumbnail folder ("thump") and numbered save names in the documents folder.
// Every file name is a bare name: a name with a folder part, "." or ".." is
// refused (false, nothing or an empty name), so no caller can reach a file
// outside these folders. All paths are absolute; the process's working folder
// is never changed.
class HVFileUtil
{
public:
    HVFileUtil() = delete;

    static QString getPath();          // the documents folder
    static QString imageFolder();      // caches/QuonImage
    static QString thumbFolder();      // documents/thump
    static QString moveSourceFolder(); // documents/tmp

    static bool isBareName(const QString &fileName);
    // The name's base and extension, split at its last ".": "a.b.c" gives
    // "a.b" and "c"; a name without "." is all base.
    static QString baseOfName(const QString &fileName);
    static QString extensionOfName(const QString &fileName);

    // A name under which fileName overwrites nothing in the documents folder:
    // fileName itself, or base(k).ext with the first number k not yet used.
    // Empty for a name that is not bare.
    static QString getSaveName(const QString &fileName);

    static bool saveVideoDataFilePath(const QByteArray &data, const QString &fileName);
    static bool isFileExist(const QString &fileName);
    // Nothing when the file cannot be read.
    static std::optional<QByteArray> getFileData(const QString &fileName);
    static bool deleteFilePath(const QString &fileName);
    static bool saveThumbDataFilePath(const QByteArray &data, const QString &fileName);
    // Moves documents/tmp/<fileName>.tmp to documents/<getSaveName(fileName)>.
    static bool moveFilePath(const QString &fileName);
};
