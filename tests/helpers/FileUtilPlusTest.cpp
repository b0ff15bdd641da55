/*
 * Runs the download-folder helpers against real files: size texts, day groups, name checks, moves
 * of finished downloads into the photo library, and the clean-ups that empty the folder. Moves and
 * clean-ups end after the call that starts them, so the tests wait for a Loaded notification, an
 * album entry or waitForCleanUps before they look at the result. The download managers, the photo
 * library and the two cache-clearing hooks are reached through static calls, so one test's state
 * could reach the next. The fixture therefore drains the clean-ups and resets the hooks and the
 * first manager after its tests.
 */
#include "DownloadNames.h"
#include "HVDownServe.h"
#include "HVDownTask.h"
#include "HVFileDownManager.h"
#include "HVFileUtilPlus.h"
#include "NotificationCenter.h"
#include "Paths.h"
#include "PhotoLibrary.h"
#include "TestEnv.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Built by hand rather than through getFilePath, which leaves the folder existing; a test can thus
// look for the folder without bringing it back.
QString downFolder()
{
    return QDir(Paths::caches()).filePath(QStringLiteral("QuonFileDown"));
}

// A failed ASSERT_TRUE returns only from this helper, so the calling test goes on. The file is
// closed on return, so its bytes are on disk for the code under test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile::open makes no folders, and tests pass nested paths such as "sub/deep.txt".
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A picture that really decodes; the album table sets it against "not an image" under the same
// kind of name.
QByteArray jpegBytes()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return out;
}

// Counts "kHTTP_LOADED_NOTIFICATION" per task.
struct LoadedSpy
{
    // The callback captures this, so the spy must stay at one address while it observes.
    LoadedSpy()
    {
        NotificationCenter::defaultCenter().addObserver(
            &owner, DownloadNotification::Loaded,
            [this](const Notification &n) { objects.push_back(n.object.value<QObject *>()); });
    }
    // Compares addresses only, so an entry can outlive its task and then match a new task at the
    // same place.
    int countFor(QObject *task) const { return int(objects.count(task)); }
    QObject owner;
    // A notification without a QObject as its object is stored as null, so an empty list means
    // that none arrived at all.
    QList<QObject *> objects;
};

class FileUtilPlusTest : public ::testing::Test
{
protected:
    // The order matters. A clean-up still running may call the hooks, so it is waited for before
    // they are taken away; the hooks may refer to locals of the finished test body, so they must
    // go before anything starts another clean-up.
    void TearDown() override
    {
        HVFileUtilPlus::waitForCleanUps();
        HVFileUtilPlus::setKeyedCacheClear(nullptr);
        HVFileUtilPlus::setWebImageCacheClear(nullptr);
        HVFileDownManager::sharedFileDownManager()->clearFileList();
        HVFileDownManager::sharedFileDownManager()->setDowningList({});
    }
};

} // namespace

TEST(SizeTexts, Tables)
{
    // Divides by 1024 and keeps one decimal, so 1023 gives 0.999, shown as "1.0K/S". The two
    // limits differ: 1048576 is already "1.0M/S", but 1073741824 is still "1024.0M/S" and only one
    // byte more gives "1.0G/S".
    const std::pair<qint64, const char *> speed[] = {
        {0, "0.0K/S"},       {1023, "1.0K/S"},          {1048575, "1024.0K/S"},
        {1048576, "1.0M/S"}, {1073741824, "1024.0M/S"}, {1073741825, "1.0G/S"},
    };
    for (const auto &[n, text] : speed)
        EXPECT_EQ(HVFileUtilPlus::turnToSpeed(n), QString::fromLatin1(text)) << n;

    // The input counts kilobytes, not bytes: 1024 is "1.0M". The step to G again comes one past
    // the limit, at 1048577.
    const std::pair<qint64, const char *> gmk[] = {
        {1023, "1023.0K"},
        {1024, "1.0M"},
        {1048576, "1024.0M"},
        {1048577, "1.0G"},
    };
    for (const auto &[n, text] : gmk)
        EXPECT_EQ(HVFileUtilPlus::turnToGMK(n), QString::fromLatin1(text)) << n;

    // Both arguments are bytes here, unlike in turnToGMK, and each picks its own unit: 3221225472
    // is 3 * 1073741824, so "3.0G".
    EXPECT_EQ(HVFileUtilPlus::turnToMBAllSize(1024, 2097152), QStringLiteral("1.0K/2.0M"));
    EXPECT_EQ(HVFileUtilPlus::turnToMBAllSize(1048576, 3221225472LL), QStringLiteral("1.0M/3.0G"));

    // Needs a number, a space and an upper-case unit; 500 * 1048576 gives 524288000. Other forms
    // answer 0, and so does a product too large for qint64, as in the last row, instead of
    // wrapping round.
    const std::pair<const char *, qint64> longs[] = {
        {"500 MB", 524288000}, {"1 KB", 1024}, {"2 GB", 2147483648LL},        {"500 mb", 0}, {"500MB", 0},
        {"abc MB", 0},         {"", 0},        {"9223372036854775807 GB", 0},
    };
    for (const auto &[text, n] : longs)
        EXPECT_EQ(HVFileUtilPlus::stringToLong(QString::fromLatin1(text)), n) << text;

    // The phone's file-style byte counts: decimal units, whole KB, one decimal for
    // MB, two for GB, no trailing zeros, and the next unit once a value rounds to 1000.
    const std::pair<qint64, const char *> counts[] = {
        {0, "Zero KB"},        {1, "1 byte"},        {999, "999 bytes"},      {1000, "1 KB"},
        {1500, "2 KB"},        {999499, "999 KB"},   {999999, "1 MB"},        {1500000, "1.5 MB"},
        {100000000, "100 MB"}, {2000000000, "2 GB"}, {1234567890, "1.23 GB"}, {1475712000, "1.48 GB"},
        {-1500000, "-1.5 MB"},
    };
    // 999499 stays "999 KB", while 999999 would round to 1000 KB and so becomes "1 MB". A negative
    // count picks its unit by magnitude and keeps the sign.
    for (const auto &[n, text] : counts)
        EXPECT_EQ(HVFileUtilPlus::formatByteCount(n), QString::fromLatin1(text)) << n;
    // The real disk gives no fixed figures, so only relations that do not depend on the machine
    // are checked.
    EXPECT_GT(HVFileUtilPlus::totalDiskSpaceNotString(), 0);
    EXPECT_GE(HVFileUtilPlus::totalDiskSpaceNotString(), HVFileUtilPlus::freeDiskSpaceNotString());
    EXPECT_FALSE(HVFileUtilPlus::freeDiskSpace().isEmpty());
}

TEST(DayGroups, RunsByDay)
{
    auto timeOf = [](const QString &t) { return t; };
    // Empty input gives one group with an empty key and no items, not an empty map, so a caller
    // counting groups sees 1.
    const auto empty = HVFileUtilPlus::dicFromArr(QList<QString>{}, timeOf);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_TRUE(empty.value(QString()).isEmpty());

    // The first two items form a run for 2024-01-01, the third starts 2024-01-02, and the fourth
    // opens a second run for the first day. That run takes over the key, so 10:00 and 11:00 are
    // lost: input has to be ordered by day to keep its items.
    const QList<QString> times = {QStringLiteral("2024-01-01 10:00"), QStringLiteral("2024-01-01 11:00"),
                                  QStringLiteral("2024-01-02 09:00"), QStringLiteral("2024-01-01 12:00")};
    const auto groups = HVFileUtilPlus::dicFromArr(times, timeOf);
    EXPECT_EQ(groups.size(), 2);
    // The later run of a day replaces the earlier one.
    EXPECT_EQ(groups.value(QStringLiteral("2024-01-01")), QList<QString>{times.at(3)});
    EXPECT_EQ(groups.value(QStringLiteral("2024-01-02")), QList<QString>{times.at(2)});
}

TEST_F(FileUtilPlusTest, FoldersAndFilesStayInside)
{
    const QString path = HVFileUtilPlus::getFilePath(QStringLiteral("QuonFileDown"));
    EXPECT_EQ(path, downFolder());
    EXPECT_TRUE(QFileInfo(path).isDir());

    // A plain file where the folder should be: the path is still answered.
    writeFile(QDir(Paths::caches()).filePath(QStringLiteral("Blocked")), "x");
    EXPECT_EQ(HVFileUtilPlus::getFilePath(QStringLiteral("Blocked")),
              QDir(Paths::caches()).filePath(QStringLiteral("Blocked")));
    EXPECT_TRUE(QFileInfo(QDir(Paths::caches()).filePath(QStringLiteral("Blocked"))).isFile());

    EXPECT_TRUE(HVFileUtilPlus::saveFileDataFilePath("abc", QStringLiteral("a.bin")));
    EXPECT_EQ(HVFileUtilPlus::getDataName(QStringLiteral("a.bin")), QByteArray("abc"));
    EXPECT_EQ(HVFileUtilPlus::fileSizeAtPath(QStringLiteral("a.bin")), 3);
    EXPECT_EQ(HVFileUtilPlus::fileSizeAtPath(QStringLiteral("missing.bin")), 0);
    // Despite its name this moves the file to QuonFileFinished; removeDoanLoadFailFile below is
    // the one that deletes.
    HVFileUtilPlus::removeFile(QStringLiteral("a.bin"));
    EXPECT_TRUE(QFile::exists(QDir(Paths::caches()).filePath(QStringLiteral("QuonFileFinished/a.bin"))));
    EXPECT_FALSE(QFile::exists(QDir(downFolder()).filePath(QStringLiteral("a.bin"))));
    writeFile(QDir(downFolder()).filePath(QStringLiteral("part.mp4")), "partial");
    HVFileUtilPlus::removeDoanLoadFailFile(QStringLiteral("part.mp4"));
    EXPECT_FALSE(QFile::exists(QDir(downFolder()).filePath(QStringLiteral("part.mp4"))));
    writeFile(QDir(downFolder()).filePath(QStringLiteral("sub/deep.txt")), "d");
    // The listing goes into subfolders and gives paths relative to the folder, which is why "sub"
    // and its file are separate entries.
    EXPECT_EQ(HVFileUtilPlus::getFiles(QStringLiteral("QuonFileDown")),
              (QStringList{QStringLiteral("sub"), QStringLiteral("sub/deep.txt")}));

    // Camera-supplied names that would leave the folder are refused.
    const QString outside = QDir(testHome()).filePath(QStringLiteral("outside.txt"));
    writeFile(outside, "keep");
    // This is where "../victim.txt" leads from the download folder, so a helper that followed the
    // name would change or delete a file that exists.
    writeFile(QDir(Paths::caches()).filePath(QStringLiteral("victim.txt")), "keep");
    const QStringList unsafe = {QString(),
                                QStringLiteral("."),
                                QStringLiteral(".."),
                                QStringLiteral("../victim.txt"),
                                QStringLiteral("../../outside.txt"),
                                QStringLiteral("a/b"),
                                QStringLiteral("a\\b"),
                                QStringLiteral("bad\nname"),
                                QStringLiteral("tab\tname"),
                                outside};
    // Reading helpers show a refusal by an empty or zero answer. The deleting ones return nothing
    // that is checked here, so their refusal shows only in the files still present after the loop.
    for (const QString &name : unsafe) {
        EXPECT_FALSE(HVFileUtilPlus::saveFileDataFilePath("evil", name)) << name.toStdString();
        EXPECT_TRUE(HVFileUtilPlus::getDataName(name).isEmpty());
        EXPECT_EQ(HVFileUtilPlus::fileSizeAtPath(name), 0);
        HVFileUtilPlus::removeDoanLoadFailFile(name);
        HVFileUtilPlus::removeFile(name);
        HVFileUtilPlus::deleteQuonFolderFileName(QStringLiteral("QuonFileDown"), name);
        HVFileUtilPlus::deleteQuonFolder(name);
        EXPECT_TRUE(HVFileUtilPlus::getFilePath(name).isEmpty());
    }
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(QDir(Paths::caches()).filePath(QStringLiteral("victim.txt"))));
    // Resolved against the caches folder, an empty name or "." is that folder itself, so this
    // guards against deleteQuonFolder taking them.
    EXPECT_TRUE(QDir(Paths::caches()).exists());

    // A link planted in the folder that points out of it is not followed.
    QFile::link(outside, QDir(downFolder()).filePath(QStringLiteral("link.jpg")));
    // The link's own name is plain and passes a check of the text; the refusal has to come from
    // where it leads. The target holds "keep", so empty bytes cannot be its content.
    EXPECT_TRUE(HVFileUtilPlus::getDataName(QStringLiteral("link.jpg")).isEmpty());
}

TEST_F(FileUtilPlusTest, AlbumMoveTable)
{
    struct Case
    {
        const char *name;
        QByteArray bytes; // empty: no file
        qint64 status;
        bool inAlbum;
        // A failed move leaves the downloaded file in place; a successful one takes it out of the
        // folder.
        bool localCopyLeft;
    };
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end: 4 bytes plus 19 characters make 23. The literal is split because the "f" of "ftyp"
    // would otherwise be read as part of the hex escape.
    const QByteArray video("\x00\x00\x00\x18"
                           "ftypmp42 fake video",
                           23);
    // The three failing rows differ in cause: bytes that do not decode, no source file, and a name
    // that leaves the folder. Only the first has a local copy to keep.
    const Case cases[] = {
        {"ZRVK0001.JPG", jpegBytes(), HVDownTask::InAlbum, true, false},
        {"ZRVK0002.mp4", video, HVDownTask::InAlbum, true, false},
        {"ZRVK0003.MP4", video, HVDownTask::InAlbum, true, false}, // any letter case is a video
        {"ZRVK0004.JPG", QByteArray("not an image"), HVDownTask::Failed, false, true},
        {"ZRVK0005.JPG", QByteArray(), HVDownTask::Failed, false, false},
        {"../ZRVK0006.JPG", QByteArray(), HVDownTask::Failed, false, false},
    };
    LoadedSpy spy;
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        if (!c.bytes.isEmpty())
            writeFile(QDir(downFolder()).filePath(name), c.bytes);
        spy.objects.clear(); // tasks of successive cases may share an address
        HVDownTask task;
        task.setName(name);
        task.setStatus(HVDownTask::Downloaded);
        HVFileDownManager::removeTaskToAublm(&task);
        ASSERT_TRUE(waitUntil([&] { return spy.countFor(&task) > 0; }, 3000)) << c.name;
        // The wait ends at the first answer; running the remaining events gives a second one the
        // chance to arrive before the count.
        settleEvents();
        EXPECT_EQ(spy.countFor(&task), 1) << c.name;
        EXPECT_EQ(task.status(), c.status) << c.name;
        const auto album = PhotoLibrary::shared().assetsInAlbum(QStringLiteral("zorvik"));
        // The album fills up over the cases, so the row's own file name is looked for rather than
        // a number of items.
        const bool found = std::any_of(album.begin(), album.end(),
                                       [&](const PhotoAsset &a) { return QFileInfo(a.filePath).fileName() == name; });
        EXPECT_EQ(found, c.inAlbum) << c.name;
        EXPECT_EQ(QFile::exists(QDir(downFolder()).filePath(name)), c.localCopyLeft) << c.name;
        // The name must be released after a failure as well as a success, or later clean-ups would
        // go on sparing that file.
        EXPECT_TRUE(HVFileUtilPlus::namesBeingSaved().isEmpty());
    }
    // Nothing was written outside the pictures root.
    EXPECT_FALSE(QFile::exists(QDir(Paths::caches()).filePath(QStringLiteral("ZRVK0006.JPG"))));
}

TEST_F(FileUtilPlusTest, RefusedLibraryWriteFailsTheTaskOnce)
{
    // The saved-photos folder cannot be made: a plain file is in its place.
    writeFile(PhotoLibrary::shared().savedPhotosPath(), "blocker");
    // The picture decodes, so the failure can come only from the blocked folder.
    writeFile(QDir(downFolder()).filePath(QStringLiteral("ZRVK1.JPG")), jpegBytes());
    LoadedSpy spy;
    HVDownTask task;
    task.setName(QStringLiteral("ZRVK1.JPG"));
    task.setStatus(HVDownTask::Downloaded);
    HVFileDownManager::removeTaskToAublm(&task);
    ASSERT_TRUE(waitUntil([&] { return spy.countFor(&task) > 0; }, 3000));
    settleEvents();
    EXPECT_EQ(spy.countFor(&task), 1);
    EXPECT_EQ(task.status(), HVDownTask::Failed);
    EXPECT_TRUE(QFile::exists(QDir(downFolder()).filePath(QStringLiteral("ZRVK1.JPG"))));
}

TEST_F(FileUtilPlusTest, BareNameMoveReportsNothing)
{
    writeFile(QDir(downFolder()).filePath(QStringLiteral("ZRVK7.JPG")), jpegBytes());
    LoadedSpy spy;
    // Only a name is passed, so there is no task whose status could change or that a notification
    // could carry.
    HVFileUtilPlus::removeFileToAublm(QStringLiteral("ZRVK7.JPG"));
    // The file leaves the folder before its album entry is made: wait for the entry.
    ASSERT_TRUE(waitUntil([&] { return PhotoLibrary::shared().assetsInAlbum(QStringLiteral("zorvik")).size() == 1; }));
    EXPECT_FALSE(QFile::exists(QDir(downFolder()).filePath(QStringLiteral("ZRVK7.JPG"))));
    settleEvents();
    EXPECT_TRUE(spy.objects.isEmpty());
}

TEST_F(FileUtilPlusTest, CleanUpOrderOnOneSerialWorker)
{
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    auto *running = new HVDownTask(manager);
    running->setName(QStringLiteral("run.mp4"));
    running->setStatus(HVDownTask::Downloading);
    auto *queued = new HVDownTask(manager);
    queued->setName(QStringLiteral("next.mp4"));
    // The running task is in the file list alone and the queued one in both lists, so the stop has
    // to deal with the two separately.
    manager->setFileList({running, queued});
    manager->setDowningList({queued});
    writeFile(QDir(downFolder()).filePath(QStringLiteral("run.mp4")), "partial");

    std::mutex mutex;
    QStringList steps;
    std::atomic<int> inFlight{0};
    std::atomic<int> maxInFlight{0};
    QThread *const mainThread = QCoreApplication::instance()->thread();
    std::atomic<bool> offMain{true};
    // Slow work: each clean-up's first step waits for the test to open the gate.
    QSemaphore gate;
    HVFileUtilPlus::setKeyedCacheClear([&] {
        // Raised in the first hook and lowered in the second, so the counter spans a whole
        // clean-up; two that overlapped would bring it to 2.
        const int now = ++inFlight;
        maxInFlight = std::max(maxInFlight.load(), now);
        if (QThread::currentThread() == mainThread)
            offMain = false;
        // Acquired before the lock, so a clean-up held at the gate does not hold the mutex too.
        gate.acquire();
        std::lock_guard<std::mutex> lock(mutex);
        steps << QStringLiteral("keyed");
    });
    HVFileUtilPlus::setWebImageCacheClear([&] {
        std::lock_guard<std::mutex> lock(mutex);
        // The download manager was stopped in between, on the main thread.
        steps << (manager->downingList().isEmpty() && !manager->runningTask() ? QStringLiteral("web-after-stop")
                                                                              : QStringLiteral("web"));
        --inFlight;
    });

    HVFileUtilPlus::cleanCachesDirIfNeed();
    HVFileUtilPlus::cleanCachesDirIfNeed();
    HVFileUtilPlus::cleanCachesDirIfNeed();
    // The gate is still shut, so none of the three can have finished and the count is exact.
    EXPECT_EQ(HVFileUtilPlus::pendingCleanUps(), 3); // returns at once
    // One permit for each clean-up; with fewer, the wait below would not end.
    gate.release(3);
    HVFileUtilPlus::waitForCleanUps();

    // Strict pairs show that a clean-up finishes before the next begins; overlapping ones could
    // put two "keyed" steps in a row.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("keyed"), QStringLiteral("web-after-stop"), QStringLiteral("keyed"),
                                  QStringLiteral("web-after-stop"), QStringLiteral("keyed"),
                                  QStringLiteral("web-after-stop")}));
    EXPECT_EQ(maxInFlight.load(), 1);
    EXPECT_TRUE(offMain.load());
    EXPECT_TRUE(manager->downingList().isEmpty());
    EXPECT_EQ(manager->fileList().size(), 2); // the list itself is kept
    // This clean-up empties the folder but keeps it, whereas cleanDownLoadFilel removes it.
    EXPECT_TRUE(QDir(downFolder()).exists());
    EXPECT_TRUE(QDir(downFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(FileUtilPlusTest, CleanUpSparesAFileBeingSaved)
{
    writeFile(QDir(downFolder()).filePath(QStringLiteral("ZRVK9.JPG")), jpegBytes());
    writeFile(QDir(downFolder()).filePath(QStringLiteral("stale.jpg")), "old");
    LoadedSpy spy;
    HVDownTask task;
    task.setName(QStringLiteral("ZRVK9.JPG"));
    task.setStatus(HVDownTask::Downloaded);
    HVFileDownManager::removeTaskToAublm(&task);
    // The name is already registered when the call returns, so a clean-up started straight
    // afterwards knows to spare the file.
    EXPECT_EQ(HVFileUtilPlus::namesBeingSaved(), QStringList{QStringLiteral("ZRVK9.JPG")});

    // The clean-up runs while the library's answer is still on its way.
    HVFileUtilPlus::cleanCachesDirIfNeed();
    HVFileUtilPlus::waitForCleanUps();
    // Shows that the clean-up did its work; without it, the survival of the other file would prove
    // nothing.
    EXPECT_FALSE(QFile::exists(QDir(downFolder()).filePath(QStringLiteral("stale.jpg"))));

    // The move (off the main thread) may have finished before the clean-up:
    // either way the file was spared and reaches the album.
    ASSERT_TRUE(waitUntil([&] { return spy.countFor(&task) == 1; }, 3000));
    EXPECT_EQ(task.status(), HVDownTask::InAlbum);
    EXPECT_EQ(PhotoLibrary::shared().assetsInAlbum(QStringLiteral("zorvik")).size(), 1);
    // Gone because it was moved: the album entry checked above tells this apart from a deletion.
    EXPECT_FALSE(QFile::exists(QDir(downFolder()).filePath(QStringLiteral("ZRVK9.JPG"))));
}

TEST_F(FileUtilPlusTest, OlderCleanUpStopsTheSecondDownloader)
{
    HVDownServe *serve = HVDownServe::sharedDownServe();
    // As while a transfer runs: items wait and none starts.
    serve->ququeManager().setContinuance(false);
    HVSendObject item;
    item.setName(QStringLiteral("A.JPG"));
    item.setPath(QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/A.JPG"));
    serve->downFile(item);
    // Makes sure that something is waiting, or the empty queue expected below would prove nothing.
    ASSERT_EQ(serve->ququeManager().length(), 1);
    writeFile(QDir(downFolder()).filePath(QStringLiteral("x.jpg")), "x");
    HVFileUtilPlus::cleanDownLoadFilel();
    HVFileUtilPlus::waitForCleanUps();
    EXPECT_TRUE(serve->ququeManager().isEmpty());
    // The stop also sets the flag back; left false, later items would wait as A.JPG did.
    EXPECT_TRUE(serve->ququeManager().continuance());
    EXPECT_FALSE(QFileInfo::exists(downFolder())); // not created again
}
