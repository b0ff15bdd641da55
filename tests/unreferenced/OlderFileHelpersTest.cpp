#include "ArchiveDamage.h"
#include "DataMD5.h"
#include "HVFileDowningObject.h"
#include "HVFileUtil.h"
#include "KDQueue.h"
#include "Paths.h"
#include "TestEnv.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

void touch(const QString &folder, const QString &name, const QByteArray &bytes = "x")
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(OlderFileHelpers, SaveNameNumbersACopyWithoutOverwriting)
{
    const struct
    {
        const char *name;
        QStringList present;
        const char *expected;
    } cases[] = {
        {"clip.mp4", {}, "clip.mp4"},
        {"clip.mp4", {"clip.mp4"}, "clip(1).mp4"},
        {"clip.mp4", {"clip.mp4", "clip(1).mp4"}, "clip(2).mp4"},
        {"clip.mp4", {"clip.mp4", "clip(2).mp4"}, "clip(1).mp4"},
        {"clip.mp4", {"clip(1).mp4"}, "clip.mp4"},
        {"clip.mp4", {"clip.mp4", "clipboard.txt"}, "clip(1).mp4"}, // a name that merely holds the base
        {"clip.mp4", {"clip.mp4", "clip(1).mp4", "clip(2).mp4", "clip(3).mp4"}, "clip(4).mp4"},
        // Split at the last dot: "a.b.c" keeps all of its name.
        {"a.b.c", {"a.b.c"}, "a.b(1).c"},
        {"archive.tar.gz", {"archive.tar.gz", "archive.tar(1).gz"}, "archive.tar(2).gz"},
        {"README", {"README"}, "README(1)"},
        // A name taken in a form the numbers miss is still not overwritten.
        {"x.jpg", {"x.jpg", "x(01).jpg", "x(1).jpg"}, "x(2).jpg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(HVFileUtil::getPath()).removeRecursively();
        QDir().mkpath(HVFileUtil::getPath());
        for (const QString &present : c.present)
            touch(HVFileUtil::getPath(), present);
        EXPECT_EQ(HVFileUtil::getSaveName(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected));
    }
    for (const char *refused : {"", ".", "..", "../escape.jpg", "sub/a.jpg", "/abs.jpg"})
        EXPECT_TRUE(HVFileUtil::getSaveName(QString::fromUtf8(refused)).isEmpty()) << refused;
}

TEST(OlderFileHelpers, FolderHelpersStayInTheirFoldersAndKeepTheWorkingFolder)
{
    EXPECT_EQ(HVFileUtil::getPath(), Paths::documents());
    EXPECT_EQ(HVFileUtil::imageFolder(), QDir(Paths::caches()).filePath("QuonImage"));
    EXPECT_EQ(HVFileUtil::thumbFolder(), Paths::documents() + "/thump");

    EXPECT_FALSE(HVFileUtil::isFileExist("a.jpg"));
    EXPECT_FALSE(HVFileUtil::getFileData("a.jpg").has_value());
    ASSERT_TRUE(HVFileUtil::saveVideoDataFilePath("picture bytes", "a.jpg"));
    EXPECT_TRUE(HVFileUtil::isFileExist("a.jpg"));
    EXPECT_EQ(HVFileUtil::getFileData("a.jpg").value_or(QByteArray()), QByteArray("picture bytes"));
    EXPECT_TRUE(HVFileUtil::deleteFilePath("a.jpg"));
    EXPECT_FALSE(HVFileUtil::isFileExist("a.jpg"));
    EXPECT_FALSE(HVFileUtil::deleteFilePath("a.jpg"));
    ASSERT_TRUE(HVFileUtil::saveThumbDataFilePath("thumb", "a.jpg"));
    EXPECT_TRUE(QFile::exists(HVFileUtil::thumbFolder() + "/a.jpg"));

    // Names with a folder part reach nothing outside.
    touch(testHome(), "outside.jpg", "keep");
    EXPECT_FALSE(HVFileUtil::saveVideoDataFilePath("x", "../../outside.jpg"));
    EXPECT_FALSE(HVFileUtil::getFileData("../../outside.jpg").has_value());
    EXPECT_FALSE(HVFileUtil::deleteFilePath("../../outside.jpg"));
    EXPECT_FALSE(HVFileUtil::saveThumbDataFilePath("x", "../x.jpg"));
    EXPECT_FALSE(HVFileUtil::moveFilePath("../outside.jpg"));
    EXPECT_TRUE(QFile::exists(QDir(testHome()).filePath("outside.jpg")));

    // The move takes tmp/<name>.tmp to a free name, by absolute paths.
    const QString before = QDir::currentPath();
    touch(HVFileUtil::getPath(), "clip.mp4", "old");
    touch(HVFileUtil::moveSourceFolder(), "clip.mp4.tmp", "new");
    EXPECT_TRUE(HVFileUtil::moveFilePath("clip.mp4"));
    EXPECT_EQ(QDir::currentPath(), before) << "the process's working folder is shared by every thread";
    QFile moved(HVFileUtil::getPath() + "/clip(1).mp4");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(HVFileUtil::moveSourceFolder() + "/clip.mp4.tmp"));
    EXPECT_FALSE(HVFileUtil::moveFilePath("missing.mp4"));
}

TEST(OlderFileHelpers, DownloadRecordKeepsSizesPastTwoGibibytes)
{
    HVFileDowningObject record;
    EXPECT_EQ(record.allSize(), 0);
    EXPECT_TRUE(record.name().isEmpty());
    record.setLoadingSize(4096);
    record.setLoadedSize(3'000'000'000LL);
    record.setAllSize(5'368'709'120LL); // 5 GiB
    record.setName("ZRVK0001.mp4");
    record.setType("video");
    record.setPath("/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.mp4");
    record.setStatus("status_loading");
    // The digest of this record as the archiver before the shared KeyedArchive
    // (commit a20720e, built from its own sources) writes it: the stored
    // format is the one earlier runs wrote.
    EXPECT_EQ(MD5(record.encodeWithCoder()), "e177c7879f02e8fe8d26b42fb6217324");
    const auto back = HVFileDowningObject::initWithCoder(record.encodeWithCoder());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->loadingSize(), 4096);
    EXPECT_EQ(back->loadedSize(), 3'000'000'000LL);
    EXPECT_EQ(back->allSize(), 5'368'709'120LL);
    EXPECT_EQ(back->name(), record.name());
    EXPECT_EQ(back->type(), record.type());
    EXPECT_EQ(back->path(), record.path());
    EXPECT_EQ(back->status(), record.status());

    EXPECT_FALSE(HVFileDowningObject::initWithCoder("not an archive").has_value());
    EXPECT_FALSE(HVFileDowningObject::initWithCoder(QByteArray()).has_value());
    // An archive without some keys, with a size stored as 32 bits, reads the rest as 0 or empty.
    QByteArray partial;
    {
        QDataStream out(&partial, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(0x48564644) << quint32(2) << QString("allSize") << QVariant(qint32(1234)) << QString("name")
            << QVariant(QString("a.jpg"));
    }
    const auto old = HVFileDowningObject::initWithCoder(partial);
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->allSize(), 1234);
    EXPECT_EQ(old->name(), QString("a.jpg"));
    EXPECT_EQ(old->loadedSize(), 0);
    EXPECT_TRUE(old->path().isEmpty());
}

// Values that overflowed the stack or asked for gigabytes read as no record.
TEST(OlderFileHelpers, ADamagedDownloadRecordIsNone)
{
    HVFileDowningObject record;
    record.setName(QStringLiteral("ZRVK0001.mp4"));
    const QByteArray beforeValue =
        streamed([](QDataStream &out) { out << quint32(0x48564644) << quint32(1) << QStringLiteral("allSize"); });
    for (const ArchiveDamage &damage : archiveDamages())
        EXPECT_FALSE(HVFileDowningObject::initWithCoder(damage.make(beforeValue, record.encodeWithCoder())).has_value())
            << damage.name;
}

TEST(OlderFileHelpers, BlockQueueRunsStepsInOrderAndDropsNone)
{
    KDQueue queue;
    QStringList log;
    auto step = [&](const QString &name, const QString &result) {
        return [&, name, result](const QVariant &object) {
            log << name + "<" + object.toString();
            queue.done(result);
        };
    };
    // Thirty waiting steps: none is dropped, however long the list.
    for (int i = 0; i < 30; ++i)
        queue.addMainQueueBlock(step(QString::number(i), QString::number(100 + i)));
    EXPECT_EQ(queue.count(), 30);
    EXPECT_FALSE(queue.running());
    queue.start("go");
    EXPECT_TRUE(queue.running());
    queue.start("again"); // running: nothing
    ASSERT_TRUE(waitUntil([&] { return !queue.running(); }));
    ASSERT_EQ(log.size(), 30);
    EXPECT_EQ(log.first(), QString("0<go"));
    EXPECT_EQ(log.at(1), QString("1<100"));
    EXPECT_EQ(log.last(), QString("29<128"));
    EXPECT_EQ(queue.count(), 0);

    // "1" sends a step to the back: it runs again after the others, once.
    log.clear();
    int retries = 0;
    queue.addMainQueueBlock([&](const QVariant &object) {
        log << "A<" + object.toString();
        queue.done(retries++ == 0 ? "1" : "ok");
    });
    queue.addMainQueueBlock(step("B", "b"));
    queue.start("s");
    ASSERT_TRUE(waitUntil([&] { return !queue.running(); }));
    EXPECT_EQ(log, (QStringList{"A<s", "B<1", "A<b"}));
}

TEST(OlderFileHelpers, BlockQueueBelongsToItsThreadAndDoneAllLetsTheRunningStepFinish)
{
    KDQueue queue;
    QMutex mutex;
    QList<bool> onMain;
    QStringList results;
    QThread *mainThread = QThread::currentThread();
    // Pool steps report from their own threads; the queue takes the reports
    // on its thread, in order.
    for (int i = 0; i < 8; ++i) {
        queue.addAsyncBlock([&, i](const QVariant &object) {
            {
                QMutexLocker lock(&mutex);
                onMain << (QThread::currentThread() == mainThread);
                results << object.toString();
            }
            queue.done("r" + QString::number(i));
        });
    }
    queue.start("0-");
    ASSERT_TRUE(waitUntil([&] { return !queue.running(); }));
    EXPECT_EQ(results, (QStringList{"0-", "r0", "r1", "r2", "r3", "r4", "r5", "r6"}));
    EXPECT_FALSE(onMain.contains(true));

    // doneAll while a step runs: the step finishes, its report finds nothing,
    // and a step added meanwhile waits for start.
    bool reported = false;
    QStringList ran;
    queue.addMainQueueBlock([&](const QVariant &) {
        ran << "held";
        queue.doneAll();
        queue.addMainQueueBlock([&](const QVariant &) { ran << "later"; });
        reported = true;
        queue.done("x");
    });
    queue.start();
    ASSERT_TRUE(waitUntil([&] { return reported; }));
    settleEvents();
    EXPECT_FALSE(queue.running());
    EXPECT_EQ(queue.count(), 1);
    EXPECT_EQ(ran, QStringList{"held"});
    queue.start();
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran.last(), QString("later"));
    queue.doneAll();

    // A one-step list finished with any other text leaves the queue idle.
    queue.addMainQueueBlock([&](const QVariant &) { queue.done(QString()); });
    queue.start();
    ASSERT_TRUE(waitUntil([&] { return !queue.running(); }));
    EXPECT_EQ(queue.count(), 0);
    queue.start(); // an empty queue does not claim to run
    EXPECT_FALSE(queue.running());
}
