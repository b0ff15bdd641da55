/*
 * Puts damaged contents, or something other than a file, where the feed cache's SQLite file
 * belongs, and lets tests check what became of it. Each entry of cacheDamages() either crafts a
 * CBOR or QDataStream blob and stores it through writeCacheRow, or places a link, folder or FIFO
 * at the path. isAsideOfKind and fileBytes then look at the disk, while FeedWarnings captures the
 * log messages. The captured warnings and the previous message handler are globals, so keep one
 * FeedWarnings alive at a time.
 */
#include "FeedCacheDamage.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMetaType>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

namespace {

// Far beyond the 64 levels that the expected warning names.
constexpr int kDeep = 200000;

// An earlier version's archive: the dictionary as a Qt 6.0 data stream, its
// one member's value written by write.
QByteArray earlierRow(const std::function<void(QDataStream &out)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The encoding of a variant depends on the stream version, so it is pinned. What follows is a
    // map laid out by hand: the count of 1, the key, then the value from write.
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(1) << QStringLiteral("picInfoData");
    write(out);
    return bytes;
}

// The current archive with its hot photos kept encoded as these bytes, the
// row's last member.
QByteArray rowWithEncodedPhotos(const QByteArray &photos)
{
    QCborMap feed;
    feed.insert(QStringLiteral("code"), QStringLiteral("20000"));
    feed.insert(QStringLiteral("typeInfoData"),
                QCborValue(QCborKnownTags::EncodedCbor, QCborArray().toCborValue().toCbor()));
    // The photos go in as a byte string under the encoded-CBOR tag, so Qt does not parse them
    // here: broken bytes can be embedded while the row around them stays well-formed.
    feed.insert(QStringLiteral("picInfoData"), QCborValue(QCborKnownTags::EncodedCbor, photos));
    return feed.toCborValue().toCbor();
}

// A row whose hot photos are a tag that once told the reader to fetch a list
// from a file: where, and which bytes of its row. It is 256 bytes long at
// least.
QByteArray rowNaming(const QString &file, qint64 rowBytes, qint64 offset, qint64 bytes, qint64 items)
{
    QCborMap feed;
    feed.insert(QStringLiteral("code"), QStringLiteral("20000"));
    // This padding alone takes the row past 255 bytes, which rowNamingItselfFarAway relies on.
    feed.insert(QStringLiteral("note"), QString(256, QLatin1Char('.')));
    feed.insert(QStringLiteral("typeInfoData"),
                QCborValue(QCborKnownTags::EncodedCbor, QCborArray().toCborValue().toCbor()));
    feed.insert(QStringLiteral("picInfoData"),
                QCborValue(QCborTag(0x5a52564b), QCborMap{{QStringLiteral("path"), file},
                                                          {QStringLiteral("rowBytes"), rowBytes},
                                                          {QStringLiteral("offset"), offset},
                                                          {QStringLiteral("bytes"), bytes},
                                                          {QStringLiteral("items"), items}}));
    return feed.toCborValue().toCbor();
}

// A row naming itself, its list at an offset near 2^63.
QByteArray rowNamingItselfFarAway(const QString &path)
{
    // Lengths of 256 to 65535 take three bytes: the row's own length written
    // into it does not change it.
    const qint64 far = std::numeric_limits<qint64>::max();
    // The 1000 is a placeholder that takes three bytes as well, so this first build has the final
    // length; the second build writes that length in.
    const qint64 length = rowNaming(path, 1000, far, 1, 1).size();
    const QByteArray row = rowNaming(path, length, far, 1, 1);
    EXPECT_EQ(row.size(), length);
    return row;
}

// A well-formed list of one photo, so a reader that followed the damage to the other database
// would find a usable entry.
QByteArray photosList()
{
    return QCborArray{QCborMap{{QStringLiteral("picUrl"), QStringLiteral("http://elsewhere.example/x.jpg")}}}
        .toCborValue()
        .toCbor();
}

// Opening a FIFO for reading normally blocks until a writer comes, so code that opens such a path
// without looking at its kind would hang.
void makeFifo(const QString &path)
{
    // mkfifo does not create missing parent folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

} // namespace

QString outsideDatabasePath(const QString &cachePath)
{
    // The ".." stays in the result: /home/docs/cache.sqlite gives /home/docs/../elsewhere.sqlite,
    // which is /home/elsewhere.sqlite.
    return QFileInfo(cachePath).dir().absoluteFilePath(QStringLiteral("../elsewhere.sqlite"));
}

// A second call for the same path adds another row, since the table is created only if it is not
// there yet. The ASSERT macros need a void function, and a failure leaves only this function, not
// the test that called it.
void writeCacheRow(const QString &path, const QByteArray &dict)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // The inner scope destroys the queries and the connection object before removeDatabase,
        // which must not run while they are in use. The connection has its own name, so the
        // default connection is not replaced.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery create(db);
        ASSERT_TRUE(create.exec(QStringLiteral(
            "create table if not exists t_totalInfo (id integer primary key autoincrement, dict blob);")));
        QSqlQuery insert(db);
        ASSERT_TRUE(insert.prepare(QStringLiteral("insert into t_totalInfo (dict) values (?);")));
        insert.addBindValue(dict);
        ASSERT_TRUE(insert.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
}

const std::vector<CacheDamage> &cacheDamages()
{
    using Aside = CacheDamage::Aside;
    // Built once on the first call, so references to the list stay valid. Nothing touches the disk
    // until an entry's make is called with a path.
    static const std::vector<CacheDamage> damages = {
        {"EarlierRowNested200000Deep", "values nested deeper than 64", Aside::File,
         [](const QString &path) {
             writeCacheRow(path, earlierRow([](QDataStream &out) {
                               // Each round opens a list of one item, whose value is what the next
                               // round writes: type, null flag, count. At 9 bytes a level this
                               // makes about 1.8 MB, and the Bool after the loop ends the
                               // innermost list.
                               for (int i = 0; i < kDeep; ++i)
                                   out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
                               out << quint32(QMetaType::Bool) << qint8(0) << qint8(1);
                           }));
         }},
        {"EarlierListAnnouncingFourBillionItems", "a count of 4294967295", Aside::File,
         [](const QString &path) {
             writeCacheRow(path, earlierRow([](QDataStream &out) {
                               // The list announces 4294967295 items, but a single Bool of 6 bytes
                               // follows, so the count cannot be trusted for reserving memory.
                               out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(0xffffffffu);
                               out << quint32(QMetaType::Bool) << qint8(0) << qint8(1);
                           }));
         }},
        {"ListNested200000Deep", "values nested deeper than 64", Aside::File,
         [](const QString &path) { writeCacheRow(path, rowWithEncodedPhotos(QByteArray(kDeep, '\x81') + '\x00')); }},
        {"ListAnnouncingFourBillionItems", "a count of 4294967295", Aside::File,
         [](const QString &path) {
             // Longer than what a launch once read first of a row.
             writeCacheRow(path, rowWithEncodedPhotos(QByteArray("\x9a\xff\xff\xff\xff") + QByteArray(70000, '\xf6')));
         }},
        {"StringAnnouncingSixtyThreeBits", "a string of 9223372036854775807 bytes", Aside::File,
         [](const QString &path) {
             // In CBOR, 0x81 opens an array of one item and 0x7b a text string whose length takes
             // the next eight bytes, here 2^63 - 1. Only 64 bytes follow it.
             writeCacheRow(path, rowWithEncodedPhotos(QByteArray("\x81\x7b\x7f\xff\xff\xff\xff\xff\xff\xff", 10) +
                                                      QByteArray(64, 'x')));
         }},
        {"RowNamingAnOffsetBeyondSixtyThreeBits", "an unknown tag", Aside::File,
         [](const QString &path) { writeCacheRow(path, rowNamingItselfFarAway(path)); }},
        {"RowNamingAFifo", "an unknown tag", Aside::File,
         [](const QString &path) {
             // The cache itself is an ordinary database here, hence Aside::File; only the file its
             // row names is a FIFO.
             const QString fifo = QFileInfo(path).dir().absoluteFilePath(QStringLiteral("pipe"));
             makeFifo(fifo);
             writeCacheRow(path, rowNaming(fifo, 64, 0, 16, 1));
         }},
        {"RowNamingAnotherDatabase", "an unknown tag", Aside::File,
         [](const QString &path) {
             const QByteArray photos = photosList();
             // The numbers in the naming row match this other row exactly, so the reference fails
             // on its tag and not on a wrong size.
             writeCacheRow(outsideDatabasePath(path), photos);
             writeCacheRow(path, rowNaming(outsideDatabasePath(path), photos.size(), 0, photos.size(), 1));
         }},
        {"LinkToAnotherDatabase", "a symbolic link", Aside::Link,
         [](const QString &path) {
             writeCacheRow(outsideDatabasePath(path), photosList());
             ASSERT_TRUE(QFile::link(outsideDatabasePath(path), path));
         }},
        {"DirectoryInItsPlace", "a directory", Aside::Folder,
         [](const QString &path) {
             ASSERT_TRUE(QDir().mkpath(path));
             // A file inside keeps the folder from being empty, so a plain rmdir could not remove
             // it.
             QFile inside(QDir(path).filePath(QStringLiteral("note")));
             ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
         }},
        {"FifoInItsPlace", "a FIFO", Aside::Fifo, [](const QString &path) { makeFifo(path); }},
    };
    return damages;
}

bool isAsideOfKind(const QString &path, CacheDamage::Aside kind)
{
    // lstat does not follow links, so a link to a regular file counts as Link and not as File.
    // Nothing at the path gives false for each kind.
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    switch (kind) {
    case CacheDamage::Aside::File:
        return S_ISREG(status.st_mode);
    case CacheDamage::Aside::Link:
        return S_ISLNK(status.st_mode);
    case CacheDamage::Aside::Folder:
        return S_ISDIR(status.st_mode);
    case CacheDamage::Aside::Fifo:
        return S_ISFIFO(status.st_mode);
    }
    return false;
}

QByteArray fileBytes(const QString &path)
{
    // An empty or unreadable file gives an empty result too, so emptiness alone does not prove
    // that the file is missing.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {
// Guards warnings, because collect runs on whichever thread logs a message.
QMutex warningsMutex;
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

// Keeps the feed's warnings and passes each message on, kept or not, so the usual log output stays
// complete. The lock covers the append only, not the call of the previous handler.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "zorvik.feed") == 0) {
        QMutexLocker lock(&warningsMutex);
        warnings << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

FeedWarnings::FeedWarnings()
{
    {
        // Clearing comes before installing the handler, so leftovers of an earlier object are gone
        // and no warning collected by this one is wiped.
        QMutexLocker lock(&warningsMutex);
        warnings.clear();
    }
    previousHandler = qInstallMessageHandler(collect);
}

FeedWarnings::~FeedWarnings()
{
    qInstallMessageHandler(previousHandler);
}

QStringList FeedWarnings::messages() const
{
    QMutexLocker lock(&warningsMutex);
    return warnings;
}

bool FeedWarnings::anyNames(const QStringList &parts) const
{
    // messages() returns a copy, so the search runs without the lock.
    for (const QString &message : messages()) {
        // The parts must stand together in one message, not spread over several. An empty list of
        // parts matches any message, but with no messages the answer is still false.
        if (std::all_of(parts.cbegin(), parts.cend(), [&](const QString &part) { return message.contains(part); }))
            return true;
    }
    return false;
}
