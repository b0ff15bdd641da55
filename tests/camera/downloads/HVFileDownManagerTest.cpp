#include "HVFileDownManager.h"
#include "Clock.h"
#include "DownloadNames.h"
#include "HVDownTask.h"
#include "HVFileUtilPlus.h"
#include "HttpFileServer.h"
#include "JNSettingProperties.h"
#include "Localization.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "NotificationCenter.h"
#include "Paths.h"
#include "TestEnv.h"
#include "UserDefaults.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(gen.bounded(256));
    return data;
}

struct Event
{
    QString name;
    HVDownTask *task;
    qint64 status;
    qint64 ms;
};

class DownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_card.isValid());
        m_server = std::make_unique<HttpFileServer>(m_card.path());
        ASSERT_TRUE(m_server->start());
        qputenv("ZORVIK_CAMERA_HTTP", m_server->baseUrl().toUtf8());
        m = HVFileDownManager::sharedFileDownManager();
        m->removeDownTask();
        m->clearFileList();
        m->setContinuance(1);
        m->setFreeSpaceProvider(nullptr);
        m->setAlbumMove(nullptr);
        m->setTransferTimeoutMs(30000);
        for (const QString &name : {DownloadNotification::Loading, DownloadNotification::Loaded}) {
            NotificationCenter::defaultCenter().addObserver(&m_owner, name, [this](const Notification &n) {
                auto *task = n.objectAs<HVDownTask>();
                m_events.push_back({n.name, task, task ? task->status() : -1, Clock::nowMs()});
            });
        }
    }
    void TearDown() override
    {
        m->removeDownTask();
        m->clearFileList();
        m_server->stop();
        NotificationCenter::defaultCenter().removeObserver(&m_owner);
    }

    QString cameraPath(const QString &rel) const { return QStringLiteral("/tmp/fuse_d/") + rel; }
    // Photos must hold a real picture for the library; videos are any bytes.
    QByteArray putFile(const QString &rel, int size, quint32 seed = 1)
    {
        QByteArray data = randomBytes(size, seed);
        if (rel.endsWith(QLatin1String(".JPG"))) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(QColor::fromRgb(QRgb(seed * 2654435761u)));
            data.clear();
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPG");
        }
        const QString file = QDir(m_card.path()).filePath(rel);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return data;
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList albumFiles() const
    {
        return QDir(QDir(Paths::pictures()).filePath(QStringLiteral("zorvik"))).entryList(QDir::Files, QDir::Name);
    }
    QByteArray albumFile(const QString &name) const
    {
        return readFile(QDir(QDir(Paths::pictures()).filePath(QStringLiteral("zorvik"))).filePath(name));
    }
    QList<QByteArray> albumContents() const
    {
        QList<QByteArray> out;
        for (const QString &f : albumFiles())
            out << albumFile(f);
        return out;
    }
    bool albumHolds(const QByteArray &data) const { return albumContents().contains(data); }
    QList<qint64> loadedStatuses(HVDownTask *task) const
    {
        QList<qint64> out;
        for (const Event &e : m_events)
            if (e.task == task && e.name == DownloadNotification::Loaded)
                out << e.status;
        return out;
    }
    int loadingCount(HVDownTask *task) const
    {
        int n = 0;
        for (const Event &e : m_events)
            n += e.task == task && e.name == DownloadNotification::Loading;
        return n;
    }
    HVDownTask *queue(const QString &rel, qint64 size)
    {
        HVDownTask *task =
            HVDownTask::initWithNamePathStatusFileSize(QFileInfo(rel).fileName(), cameraPath(rel), 2, size);
        m->addFileDowningLoad(task);
        return task;
    }
    static void writePartial(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    QTemporaryDir m_card;
    std::unique_ptr<HttpFileServer> m_server;
    HVFileDownManager *m = nullptr;
    QObject m_owner;
    std::vector<Event> m_events;
};

TEST_F(DownloadTest, FreshDownloadLandsInAlbumAndLocalCopyGoes)
{
    const QByteArray data = putFile(QStringLiteral("DCIM/100MEDIA/A.JPG"), 300000);
    HVDownTask *task = queue(QStringLiteral("DCIM/100MEDIA/A.JPG"), data.size());
    EXPECT_EQ(task->url(), m_server->baseUrl() + QStringLiteral("/DCIM/100MEDIA/A.JPG"));
    EXPECT_TRUE(
        task->savePath().startsWith(HVFileUtilPlus::getFilePath(HVFileUtilPlus::kDownFolder) + QLatin1Char('/')));

    ASSERT_TRUE(waitUntil([&] { return task->status() == HVDownTask::InAlbum; }))
        << task->status() << " " << m_server->requestCount() << " " << task->error().toStdString() << " "
        << m->continuance() << " " << m->downingList().size();
    ASSERT_EQ(m_server->requests().size(), 1);
    EXPECT_EQ(m_server->requests().at(0).path, QStringLiteral("/DCIM/100MEDIA/A.JPG"));
    EXPECT_EQ(m_server->requests().at(0).range, QStringLiteral("bytes=0-"));
    EXPECT_EQ(loadedStatuses(task), (QList<qint64>{6, 1}));
    // Ended within its first second: no progress notification.
    EXPECT_EQ(loadingCount(task), 0);
    EXPECT_EQ(albumContents(), QList<QByteArray>{data});
    // The album shows the camera's own name; the tag stays with the local file.
    EXPECT_EQ(albumFiles(), QStringList{QStringLiteral("A.JPG")});
    EXPECT_FALSE(QFile::exists(task->savePath()));
    EXPECT_EQ(m->downingCount(), 0);
}

// Resume from a partial file, against a server that honours Range and one that
// ignores it (which must not append the whole file after the part on disk).
TEST_F(DownloadTest, ResumeFromPartialFile)
{
    for (const bool ignoreRange : {false, true}) {
        SCOPED_TRACE(ignoreRange ? "server ignores Range" : "server honours Range");
        const QString rel = QStringLiteral("DCIM/100MEDIA/R%1.MP4").arg(int(ignoreRange));
        const QByteArray data = putFile(rel, 200000, 7 + ignoreRange);
        m_server->setIgnoreRange(ignoreRange);
        m->setContinuance(0); // hold the start until the partial file is in place
        HVDownTask *task = queue(rel, data.size());
        writePartial(task->savePath(), data.left(50000));
        const int before = m_server->requestCount();
        m->setContinuance(1);
        ASSERT_TRUE(waitUntil([&] { return task->status() == HVDownTask::InAlbum; }));
        ASSERT_EQ(m_server->requestCount(), before + 1);
        EXPECT_EQ(m_server->requests().last().range, QStringLiteral("bytes=50000-"));
        EXPECT_EQ(task->loadedBytes(), ignoreRange ? 0 : 50000);
        EXPECT_TRUE(albumHolds(data));
        EXPECT_FALSE(QFile::exists(task->savePath()));
    }
}

TEST_F(DownloadTest, ErrorsFailTheTaskAndLetTheNextStart)
{
    struct Case
    {
        const char *what;
        int status;       // server error status, 0 for none
        int partialExtra; // a partial file longer than the camera file
    };
    const Case cases[] = {{"missing file", 0, -1}, {"server error", 500, -1}, {"range past the end", 0, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray data = putFile(QStringLiteral("DCIM/100MEDIA/OK.MP4"), 1000);
        m->setContinuance(0);
        HVDownTask *bad = c.partialExtra >= 0 ? queue(QStringLiteral("DCIM/100MEDIA/OK.MP4"), 1000)
                                              : queue(QStringLiteral("DCIM/100MEDIA/GONE.JPG"), 1000);
        if (c.partialExtra >= 0)
            writePartial(bad->savePath(), QByteArray(1000 + c.partialExtra, 'x'));
        m_server->setErrorStatus(c.status);
        LogCapture capture;
        m->setContinuance(1);
        ASSERT_TRUE(waitUntil([&] { return bad->status() == HVDownTask::Failed; }));
        EXPECT_EQ(loadedStatuses(bad), QList<qint64>{5});
        EXPECT_FALSE(bad->error().isEmpty());
        // One line names the file and says why, as the task does.
        const QStringList warnings = capture.warnings("zorvik.downloads");
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().contains(bad->savePath())) << qPrintable(warnings.first());
        EXPECT_TRUE(warnings.first().endsWith("failed: " + bad->error())) << qPrintable(warnings.first());
        EXPECT_FALSE(QFile::exists(bad->savePath()));
        EXPECT_EQ(m->continuance(), 1);
        m_server->setErrorStatus(0);
        // Started again, a failed task downloads from byte 0.
        if (c.partialExtra >= 0) {
            bad->start();
            ASSERT_TRUE(waitUntil([&] { return bad->status() == HVDownTask::InAlbum; }));
            EXPECT_EQ(m_server->requests().last().range, QStringLiteral("bytes=0-"));
        }
    }
}

TEST_F(DownloadTest, StopAndResumeKeepsThePartialFile)
{
    const QByteArray data = putFile(QStringLiteral("DCIM/100MEDIA/S.MP4"), 400000);
    m_server->setThrottle(200000);
    HVDownTask *task = queue(QStringLiteral("DCIM/100MEDIA/S.MP4"), data.size());
    ASSERT_TRUE(waitUntil([&] { return HVFileDownManager::fileSizeForPath(task->savePath()) > 30000; }));
    task->cancel();
    task->setStatus(HVDownTask::Stopped);
    EXPECT_EQ(m->runningTask(), nullptr);
    const quint64 kept = HVFileDownManager::fileSizeForPath(task->savePath());
    // The stopped transfer let go of its reply and file inside cancel().
    QCoreApplication::processEvents();
    EXPECT_EQ(HVFileDownManager::fileSizeForPath(task->savePath()), kept);
    EXPECT_EQ(task->status(), HVDownTask::Stopped);

    m_server->setThrottle(0);
    task->start();
    task->setStatus(HVDownTask::Waiting);
    ASSERT_TRUE(waitUntil([&] { return task->status() == HVDownTask::InAlbum; }));
    EXPECT_EQ(m_server->requests().last().range, QStringLiteral("bytes=%1-").arg(kept));
    EXPECT_TRUE(albumHolds(data));
}

// A task that has started but not reported progress yet (still status 2) is
// stopped all the same, and the next waiting task starts.
TEST_F(DownloadTest, StopActsOnTheRunningTaskBeforeItsFirstProgress)
{
    putFile(QStringLiteral("DCIM/100MEDIA/D1.JPG"), 1000);
    const QByteArray second = putFile(QStringLiteral("DCIM/100MEDIA/D2.JPG"), 1000, 3);
    m_server->setDelayMs(1500);
    HVDownTask *first = queue(QStringLiteral("DCIM/100MEDIA/D1.JPG"), 1000);
    HVDownTask *next = queue(QStringLiteral("DCIM/100MEDIA/D2.JPG"), 1000);
    ASSERT_TRUE(waitUntil([&] { return m->runningTask() == first; }));
    EXPECT_EQ(first->status(), HVDownTask::Waiting);
    first->cancel();
    first->setStatus(HVDownTask::Stopped);
    ASSERT_TRUE(waitUntil([&] { return m->runningTask() == next; }, 500));
    m_server->setDelayMs(0);
    ASSERT_TRUE(waitUntil([&] { return next->status() == HVDownTask::InAlbum; }));
    EXPECT_EQ(first->status(), HVDownTask::Stopped);
    EXPECT_TRUE(loadedStatuses(first).isEmpty());
    EXPECT_TRUE(albumHolds(second));
}

// The cache clean-up stops the session on the main thread and only then
// deletes the folder: no byte of the stopped transfer lands in the new one.
TEST_F(DownloadTest, CleanUpStopsTheTransferBeforeTheFolderGoes)
{
    putFile(QStringLiteral("DCIM/100MEDIA/L.MP4"), 2000000);
    m_server->setThrottle(300000);
    HVDownTask *task = queue(QStringLiteral("DCIM/100MEDIA/L.MP4"), 2000000);
    HVDownTask *waiting = queue(QStringLiteral("DCIM/100MEDIA/L2.MP4"), 10);
    ASSERT_TRUE(waitUntil([&] { return HVFileDownManager::fileSizeForPath(task->savePath()) > 10000; }));
    m->setFreeSpaceProvider([] { return qint64(1000000000); });
    HVFileUtilPlus::setDownloadStops([this] { m->removeDownTask(); }, nullptr);

    HVFileUtilPlus::cleanCachesDirIfNeed();
    HVFileUtilPlus::waitForCleanUps();
    HVFileUtilPlus::setDownloadStops(nullptr, nullptr);
    EXPECT_EQ(m->runningTask(), nullptr);
    EXPECT_TRUE(m->downingList().isEmpty());
    EXPECT_EQ(task->status(), HVDownTask::Waiting);
    EXPECT_EQ(waiting->status(), HVDownTask::Waiting);
    EXPECT_EQ(m->bytesTotalFree(), 1000000000 - HVFileDownManager::kReserveBytes + 2000000);
    settleEvents();
    EXPECT_FALSE(QFile::exists(task->savePath()));
    EXPECT_TRUE(QDir(HVFileUtilPlus::getFilePath(HVFileUtilPlus::kDownFolder)).isEmpty());
    EXPECT_EQ(m_server->requestCount(), 1);
}

TEST_F(DownloadTest, FifoOneTransferAtATime)
{
    QList<QByteArray> data;
    QList<HVDownTask *> tasks;
    m_server->setThrottle(2000000);
    for (int i = 0; i < 4; ++i) {
        const QString rel = QStringLiteral("DCIM/100MEDIA/F%1.JPG").arg(i);
        data << putFile(rel, 150000, 20 + i);
        tasks << queue(rel, 150000);
    }
    bool overlapped = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            int ended = 0;
            int inAlbum = 0;
            for (HVDownTask *t : tasks) {
                ended += t->status() == HVDownTask::InAlbum || t->status() == HVDownTask::Downloaded;
                inAlbum += t->status() == HVDownTask::InAlbum;
            }
            // Each new request comes only after the previous transfer ended.
            if (m_server->requestCount() > ended + 1)
                overlapped = true;
            // The album is checked once every move has reported, not when the
            // last transfer ends with its move still running.
            return inAlbum == tasks.size();
        },
        10000));
    EXPECT_FALSE(overlapped);
    QStringList order;
    for (const auto &r : m_server->requests())
        order << r.path;
    EXPECT_EQ(order, (QStringList{"/DCIM/100MEDIA/F0.JPG", "/DCIM/100MEDIA/F1.JPG", "/DCIM/100MEDIA/F2.JPG",
                                  "/DCIM/100MEDIA/F3.JPG"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(albumHolds(data[i]));
}

// Progress at most once a second on the application's clock, none in the
// first; a reply without a length keeps the listing's total and never shows
// more than the whole.
TEST_F(DownloadTest, ProgressOncePerSecondAndWithoutLength)
{
    for (const bool omitLength : {false, true}) {
        SCOPED_TRACE(omitLength ? "no length" : "with length");
        ManualClock clock;
        const QString rel =
            QStringLiteral("DCIM/100MEDIA/") + cameraFileName(int(omitLength), QStringLiteral(".MP4"), 1);
        const QByteArray data = putFile(rel, 500000, 40);
        m_server->setOmitContentLength(omitLength);
        m_server->setThrottle(200000);
        m_events.clear();
        QList<double> fractions;
        NotificationCenter::defaultCenter().addObserver(&m_owner, DownloadNotification::Loading,
                                                        [&](const Notification &n) {
                                                            auto *t = n.objectAs<HVDownTask>();
                                                            fractions << t->progress();
                                                            EXPECT_EQ(t->totalSize(), 500000);
                                                            EXPECT_EQ(t->status(), 0);
                                                        });
        const qint64 start = clock.now();
        HVDownTask *task = queue(rel, 500000);
        // A quarter second of the test's clock passes with every piece that arrives.
        quint64 seen = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                const quint64 size = HVFileDownManager::fileSizeForPath(task->savePath());
                if (size != seen) {
                    seen = size;
                    clock.advance(250);
                }
                return task->status() == HVDownTask::InAlbum;
            },
            10000));
        NotificationCenter::defaultCenter().removeObserver(&m_owner, DownloadNotification::Loading);
        QList<qint64> times;
        for (const Event &e : m_events)
            if (e.task == task && e.name == DownloadNotification::Loading)
                times << e.ms - start;
        ASSERT_GE(times.size(), 1);
        EXPECT_GE(times.first(), 1000);
        for (int i = 1; i < times.size(); ++i)
            EXPECT_GE(times[i] - times[i - 1], 1000);
        for (double f : fractions) {
            EXPECT_GE(f, 0.0);
            EXPECT_LE(f, 1.0);
        }
        EXPECT_TRUE(albumHolds(data));
        // Re-register the recorder for the next round.
        NotificationCenter::defaultCenter().addObserver(
            &m_owner, DownloadNotification::Loading, [this](const Notification &n) {
                auto *t = n.objectAs<HVDownTask>();
                m_events.push_back({n.name, t, t->status(), Clock::nowMs()});
            });
    }
}

TEST_F(DownloadTest, BudgetTable)
{
    qint64 free = 2000000000;
    m->setFreeSpaceProvider([&] { return free; });
    m->setContinuance(0); // nothing starts
    m->setBytesTotalFree(m->baseBudget());
    EXPECT_EQ(m->bytesTotalFree(), 1475712000);
    HVDownTask *task = queue(QStringLiteral("DCIM/100MEDIA/B.MP4"), 100000000);
    EXPECT_EQ(m->bytesTotalFree(), 1375712000);
    free = 1900000000;
    m->deleteDownTask(task);
    EXPECT_EQ(m->bytesTotalFree(), 1475712000);
    HVDownTask *other = queue(QStringLiteral("DCIM/100MEDIA/C.MP4"), 5000);
    free = 0; // unreadable space counts as 0
    m->deleteDownTaskIfNeed(other);
    EXPECT_EQ(m->bytesTotalFree(), -524288000 + 5000);
    EXPECT_EQ(other->status(), HVDownTask::Failed);
    EXPECT_EQ(other->error(), QStringLiteral("The file was deleted on the camera"));
    EXPECT_FALSE(m->downingList().contains(other));
    EXPECT_EQ(HVFileUtilPlus::stringToLong(QStringLiteral("500 MB")), HVFileDownManager::kReserveBytes);
}

TEST_F(DownloadTest, UnfinishedCountTable)
{
    struct Case
    {
        QList<qint64> statuses;
        int count;
    };
    const Case cases[] = {{{}, 0}, {{1, 5}, 0}, {{0, 2, 4, 6}, 4}, {{1, 2, 5, 6}, 2}};
    for (const Case &c : cases) {
        m->clearFileList();
        for (qint64 s : c.statuses) {
            auto *t = new HVDownTask(m);
            t->setStatus(s);
            m->addFileDowningLoad(t);
        }
        EXPECT_EQ(m->downingCount(), c.count);
    }
}

// Same-named files of two camera folders, and names that try to leave the folder.
// Locally a tag keeps them apart; in the album only the second needs one.
TEST_F(DownloadTest, LocalFilesStayApartAndInsideTheFolder)
{
    const QByteArray a = putFile(QStringLiteral("DCIM/100MEDIA/SAME.MP4"), 5000, 50);
    const QByteArray b = putFile(QStringLiteral("DCIM/101MEDIA/SAME.MP4"), 7000, 51);
    m->setContinuance(0);
    HVDownTask *ta = queue(QStringLiteral("DCIM/100MEDIA/SAME.MP4"), a.size());
    HVDownTask *tb = queue(QStringLiteral("DCIM/101MEDIA/SAME.MP4"), b.size());
    EXPECT_NE(ta->savePath(), tb->savePath());
    m->setContinuance(1);
    ASSERT_TRUE(waitUntil([&] { return ta->status() == 1 && tb->status() == 1; }));
    const QList<QByteArray> contents = albumContents();
    ASSERT_EQ(contents.size(), 2);
    EXPECT_TRUE(contents.contains(a));
    EXPECT_TRUE(contents.contains(b));
    // In the album the first keeps the camera's name; the second, which
    // would take the same name, gets a tag.
    EXPECT_EQ(albumFiles(), (QStringList{QStringLiteral("SAME 1.MP4"), QStringLiteral("SAME.MP4")}));
    EXPECT_EQ(albumFile(QStringLiteral("SAME.MP4")), a);
    EXPECT_EQ(albumFile(QStringLiteral("SAME 1.MP4")), b);

    const QString folder = HVFileUtilPlus::getFilePath(HVFileUtilPlus::kDownFolder);
    const QStringList names = {"../../evil.jpg", ".hidden", "a/b\\c.jpg", "/etc/passwd", "x\ny.mp4"};
    for (const QString &name : names) {
        const QString local = HVDownTask::localFileNameFor(name, QStringLiteral("/tmp/fuse_d/DCIM/") + name);
        SCOPED_TRACE(local.toStdString());
        EXPECT_FALSE(local.contains(QLatin1Char('/')));
        EXPECT_FALSE(local.startsWith(QLatin1Char('.')));
        EXPECT_FALSE(local.isEmpty());
    }
    // Names that name no file are refused, never given a name to share.
    for (const QString &name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("DCIM/..")})
        EXPECT_TRUE(HVDownTask::localFileNameFor(name, QStringLiteral("/tmp/fuse_d/DCIM/") + name).isEmpty())
            << name.toStdString();
    // An unsafe name that downloads and fails touches nothing outside the folder.
    const QString outside = QDir(testHome()).filePath(QStringLiteral("evil.jpg"));
    QFile::remove(outside);
    HVDownTask *evil = HVDownTask::initWithNamePathStatusFileSize(
        QStringLiteral("../../../evil.jpg"), QStringLiteral("/tmp/fuse_d/DCIM/../../../evil.jpg"), 2, 10);
    ASSERT_TRUE(waitUntil([&] { return evil->status() == HVDownTask::Failed; }));
    EXPECT_TRUE(evil->savePath().startsWith(folder + QLatin1Char('/')));
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
}

// A name that would leave the download folder itself as the task's file (or
// any file outside it) makes no task: nothing is queued, nothing is fetched.
TEST_F(DownloadTest, TasksThatNameNoFileOfTheirOwnAreRefused)
{
    m->setContinuance(0);
    for (const QString &name :
         {QStringLiteral(".."), QStringLiteral("."), QString(), QStringLiteral("DCIM/.."), QStringLiteral("a\\..")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/") + name;
        EXPECT_EQ(HVDownTask::downloadSavePathFor(name, path), QString());
        EXPECT_EQ(HVDownTask::initWithNamePathStatusFileSize(name, path, HVDownTask::Waiting, 10), nullptr);
        EXPECT_EQ(HVDownTask::initWithSquareNamePathStatusImgUrl(name, m_server->baseUrl() + QStringLiteral("/v.mp4"),
                                                                 HVDownTask::Waiting, QString()),
                  nullptr);
        EXPECT_EQ(HVDownTask::initWithLoadingFireWareNamePath(name, m_server->baseUrl() + QStringLiteral("/fw.bin")),
                  nullptr);
        EXPECT_TRUE(m->downingList().isEmpty());
    }
    // An ordinary name gets a file of its own inside the folder.
    const QString folder = HVFileUtilPlus::getFilePath(HVFileUtilPlus::kDownFolder);
    const QString own = HVDownTask::downloadSavePathFor(QStringLiteral("ZRVK0001.jpg"),
                                                        QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.jpg"));
    EXPECT_EQ(QFileInfo(own).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(own.endsWith(QLatin1String(".jpg")));
}

// A task whose file is still being saved to the album is not started again
// until the save has ended.
TEST_F(DownloadTest, NeverStartsATaskWhoseFileIsBeingSaved)
{
    const QByteArray data = putFile(QStringLiteral("DCIM/100MEDIA/T.JPG"), 3000, 60);
    ManualClock clock;
    QList<HVDownTask *> pending;
    m->setAlbumMove([&](HVDownTask *t) { pending << t; }); // the library has not answered yet
    HVDownTask *first = queue(QStringLiteral("DCIM/100MEDIA/T.JPG"), data.size());
    ASSERT_TRUE(waitUntil([&] { return first->status() == HVDownTask::Downloaded; }));
    HVDownTask *again = queue(QStringLiteral("DCIM/100MEDIA/T.JPG"), data.size());
    clock.advance(300); // the manager tries again and again meanwhile
    EXPECT_EQ(m->runningTask(), nullptr);
    EXPECT_EQ(m_server->requestCount(), 1);
    EXPECT_EQ(again->status(), HVDownTask::Waiting);
    EXPECT_EQ(readFile(first->savePath()), data);
    ASSERT_EQ(pending.size(), 1);
    HVFileDownManager::removeTaskToAublm(pending.takeFirst());
    ASSERT_TRUE(waitUntil([&] { return first->status() == HVDownTask::InAlbum; }));
    // Its next try comes on the manager's start poll.
    ASSERT_TRUE(waitUntilInRealTime(clock, [&] { return again->status() == HVDownTask::Downloaded; }));
    EXPECT_EQ(m_server->requests().last().range, QStringLiteral("bytes=0-"));
    EXPECT_EQ(readFile(again->savePath()), data);
}

// The firmware path: a file smaller than the size the last transfer announced
// is continued; any other file starts again from byte 0, which also removes
// the stored version's image under its older name and stores the firmware
// record again. The image stays in the firmware folder, out of the album.
TEST_F(DownloadTest, FirmwareTaskContinuesItsFileOrStartsAgain)
{
    const QByteArray data = putFile(QStringLiteral("fw/FW.bin"), 300000, 70);
    const QString firmware = HVFileUtilPlus::getFilePath(HVFileUtilPlus::kFirmwareFolder);
    const QString oldName = QStringLiteral("voFirmware_v22_1.0.8");
    struct Case
    {
        const char *what;
        int partial;         // bytes already on disk, -1 for no file
        bool expectedKnown;  // the last announced size is stored
        bool recordNamesOld; // the stored record's verified file has the older name
        int errorStatus;
        const char *range;
        bool restarted;
        qint64 status;
    };
    const Case cases[] = {
        {"no file", -1, true, false, 0, "bytes=0-", false, HVDownTask::InAlbum},
        {"part of it", 1000, true, false, 0, "bytes=1000-", false, HVDownTask::InAlbum},
        {"whole file", int(data.size()), true, false, 0, "bytes=0-", true, HVDownTask::InAlbum},
        {"no size known", 1000, false, false, 0, "bytes=0-", true, HVDownTask::InAlbum},
        {"older name verified", int(data.size()), true, true, 0, "bytes=0-", true, HVDownTask::InAlbum},
        {"server refuses", 1000, true, false, 404, "bytes=1000-", false, HVDownTask::Failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(firmware).removeRecursively();
        QDir().mkpath(firmware);
        HVDownTask *task =
            HVDownTask::initWithLoadingFireWareNamePath(QStringLiteral("FW.bin"), m_server->baseUrl() + "/fw/FW.bin");
        ASSERT_TRUE(task->savePath().startsWith(firmware + QLatin1Char('/')));
        if (c.partial >= 0)
            writePartial(task->savePath(), data.left(c.partial));
        writePartial(QDir(firmware).filePath(oldName), "old image");
        if (c.expectedKnown)
            UserDefaults::standard().setObjectForKey(data.size(), HVFileDownManager::kExpectedBytesKey);
        else
            UserDefaults::standard().removeObjectForKey(HVFileDownManager::kExpectedBytesKey);
        JNSettingProperties record;
        record.code = JNSettingProperties::kSuccessCode;
        record.firmwareCode = QStringLiteral("1.0.8");
        record.downloadedFileName = c.recordNamesOld ? oldName : QString();
        // Trailing bytes the archive ignores show whether it was stored again.
        const QByteArray archive = record.archivedData() + "#";
        UserDefaults::standard().setObjectForKey(archive, JNSettingProperties::kUserDefaultsKey);
        m_server->setErrorStatus(c.errorStatus);
        const int before = m_server->requestCount();

        m->startDownloadFirmWare(task);
        ASSERT_TRUE(waitUntil([&] { return task->status() == c.status; })) << task->status();
        settleEvents();
        m_server->setErrorStatus(0);
        ASSERT_EQ(m_server->requestCount(), before + 1);
        EXPECT_EQ(m_server->requests().last().range, QString::fromLatin1(c.range));
        EXPECT_EQ(loadedStatuses(task), QList<qint64>{c.status});
        EXPECT_EQ(readFile(task->savePath()), c.errorStatus ? data.left(c.partial) : data);
        EXPECT_EQ(QFile::exists(QDir(firmware).filePath(oldName)), !c.restarted || c.recordNamesOld);
        EXPECT_EQ(UserDefaults::standard().dataForKey(JNSettingProperties::kUserDefaultsKey),
                  c.restarted ? record.archivedData() : archive);
        EXPECT_TRUE(albumFiles().isEmpty());
        EXPECT_EQ(m->continuance(), 1);
    }
}

// A firmware transfer runs beside the queue: its end leaves the running camera
// transfer the only one, and the waiting task starts after it.
TEST_F(DownloadTest, FirmwareTransferLeavesTheQueueOneTransfer)
{
    QTemporaryDir firmwareRoot;
    HttpFileServer firmwareServer(firmwareRoot.path());
    ASSERT_TRUE(firmwareServer.start());
    QDir().mkpath(firmwareRoot.filePath(QStringLiteral("fw")));
    QFile image(firmwareRoot.filePath(QStringLiteral("fw/FW.bin")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(randomBytes(5000, 71));
    image.close();

    const QByteArray first = putFile(QStringLiteral("DCIM/100MEDIA/ONE.MP4"), 200000, 72);
    const QByteArray second = putFile(QStringLiteral("DCIM/100MEDIA/TWO.MP4"), 2000, 73);
    m_server->setThrottle(100000);
    HVDownTask *one = queue(QStringLiteral("DCIM/100MEDIA/ONE.MP4"), first.size());
    HVDownTask *two = queue(QStringLiteral("DCIM/100MEDIA/TWO.MP4"), second.size());
    ASSERT_TRUE(waitUntil([&] { return m->runningTask() == one && m_server->requestCount() == 1; }));

    HVDownTask *fw =
        HVDownTask::initWithLoadingFireWareNamePath(QStringLiteral("FW.bin"), firmwareServer.baseUrl() + "/fw/FW.bin");
    m->startDownloadFirmWare(fw);
    ASSERT_TRUE(waitUntil([&] { return fw->status() == HVDownTask::InAlbum; }));
    int requestsWhenOneEnded = -1;
    QObject owner;
    NotificationCenter::defaultCenter().addObserver(&owner, DownloadNotification::Loaded, [&](const Notification &n) {
        if (n.objectAs<HVDownTask>() == one && requestsWhenOneEnded < 0)
            requestsWhenOneEnded = m_server->requestCount();
    });
    ASSERT_TRUE(waitUntil([&] { return two->status() == HVDownTask::InAlbum; }, 20000));
    NotificationCenter::defaultCenter().removeObserver(&owner);
    EXPECT_EQ(requestsWhenOneEnded, 1) << "the waiting task started beside the running one";
    EXPECT_TRUE(albumHolds(first));
    EXPECT_TRUE(albumHolds(second));
    firmwareServer.stop();
}

} // namespace

// The speed a running download shows is what arrives now: bytes that stop
// coming make it fall within a second or two of the clock, long before the
// low-speed rule ends the transfer.
TEST_F(DownloadTest, SpeedFallsWhenBytesStopComing)
{
    LoopbackHttpServer camera;
    ASSERT_TRUE(camera.start());
    qputenv("ZORVIK_CAMERA_HTTP", camera.baseUrl().toUtf8());
    LoopbackHttpServer::Valve valve;
    LoopbackHttpServer::Response response;
    response.delivery = LoopbackHttpServer::Delivery::Metered;
    response.body = randomBytes(1000000, 60);
    response.valve = &valve;
    camera.setReply(QStringLiteral("/DCIM/100MEDIA/STALL.MP4"), response);

    ManualClock clock;
    HVDownTask *task = queue(QStringLiteral("DCIM/100MEDIA/STALL.MP4"), response.body.size());
    valve.allow(300000);
    ASSERT_TRUE(waitUntil([&] { return HVFileDownManager::fileSizeForPath(task->savePath()) == 300000; }));
    ASSERT_EQ(task->status(), HVDownTask::Downloading);
    clock.advance(1000);
    EXPECT_EQ(task->speed(), QStringLiteral("300 KB"));
    const int loading = loadingCount(task);
    // Nothing more comes.
    clock.advance(1000);
    EXPECT_EQ(task->speed(), HVDownTask::formatByteCount(0));
    EXPECT_EQ(loadingCount(task), loading + 1) << "the row is told";
    EXPECT_EQ(task->status(), HVDownTask::Downloading);
    // And it rises again with the bytes.
    valve.allow(500000);
    ASSERT_TRUE(waitUntil([&] { return HVFileDownManager::fileSizeForPath(task->savePath()) == 800000; }));
    clock.advance(1000);
    EXPECT_EQ(task->speed(), QStringLiteral("500 KB"));
    m->removeDownTask();
    camera.stop();
}

// A camera that sends the whole file and then holds its connection open
// without ending the body: the file is done at its listed size.
TEST_F(DownloadTest, TheWholeFileEndsTheDownloadThoughTheBodyNeverEnds)
{
    LoopbackHttpServer camera;
    ASSERT_TRUE(camera.start());
    qputenv("ZORVIK_CAMERA_HTTP", camera.baseUrl().toUtf8());
    const QByteArray data = randomBytes(200000, 62);
    LoopbackHttpServer::Response response;
    response.delivery = LoopbackHttpServer::Delivery::Framed;
    response.body = QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    response.after = LoopbackHttpServer::After::Hold;
    camera.setReply(QStringLiteral("/DCIM/100MEDIA/HOLD.MP4"), response);

    ManualClock clock; // no time-out helps it along
    HVDownTask *task = queue(QStringLiteral("DCIM/100MEDIA/HOLD.MP4"), data.size());
    ASSERT_TRUE(waitUntil([&] {
        return task->status() == HVDownTask::InAlbum || task->status() == HVDownTask::Failed;
    })) << task->status();
    EXPECT_EQ(task->status(), HVDownTask::InAlbum) << task->error().toStdString();
    EXPECT_TRUE(albumHolds(data));
    camera.stop();
}

// A disk that takes no more bytes: the row and the log say the phone has no
// space left, and what was written stays for a resume.
TEST_F(DownloadTest, AFullDiskSaysThePhoneHasNoSpaceLeft)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    const QByteArray data = putFile(QStringLiteral("DCIM/100MEDIA/FULL.MP4"), 300000, 61);
    m->setContinuance(0);
    HVDownTask *task = queue(QStringLiteral("DCIM/100MEDIA/FULL.MP4"), data.size());
    // The download's file is a device that answers every write with ENOSPC.
    QFile::remove(task->savePath());
    ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(task->savePath()).constData()), 0);
    LogCapture capture;
    m->setContinuance(1);
    ASSERT_TRUE(waitUntil([&] { return task->status() == HVDownTask::Failed; }));
    EXPECT_EQ(task->error(), localized("camera_file_download_error"));
    const QStringList warnings = capture.warnings("zorvik.downloads");
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings.first().endsWith("failed: " + localized("camera_file_download_error")))
        << qPrintable(warnings.first());
    EXPECT_TRUE(QFileInfo(task->savePath()).isSymLink()) << "a full disk keeps what it holds";
    QFile::remove(task->savePath());
}
