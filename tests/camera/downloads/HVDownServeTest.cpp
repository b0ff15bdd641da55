/*
 * Tests a download queue and the shared service that works through it, with a temporary folder
 * served over local HTTP standing in for the camera. A test puts a file on that card, queues an
 * item naming it, then waits on the request count, the service's state or the records its
 * notifications left in the fixture. The service is one shared object, so queue, retry delay and
 * current transfer carry over from step to step within a test. Where timing matters a manual clock
 * is advanced by hand, while replies still arrive in real time through the event loop.
 */
#include "HVDownServe.h"
#include "Clock.h"
#include "HVDownLoadOperation.h"
#include "HVDownTask.h"
#include "HVFileUtilPlus.h"
#include "HVQueueManager.h"
#include "HttpFileServer.h"
#include "NotificationCenter.h"
#include "Paths.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Without a path the item is placed in the camera's 100MEDIA folder: F.MP4 becomes
// /tmp/fuse_d/DCIM/100MEDIA/F.MP4, which the service requests as /DCIM/100MEDIA/F.MP4. Pass a path
// to give two items the same name, or a name that differs from the file fetched.
HVSendObjectPtr item(const QString &name, const QString &path = QString())
{
    auto object = std::make_shared<HVSendObject>();
    object->setName(name);
    object->setPath(path.isEmpty() ? QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/") + name : path);
    object->setType(QStringLiteral("video"));
    return object;
}

// A file that cannot be opened reads as empty, so a comparison with non-empty data also proves
// that the file was there.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it. A failed open leaves this helper and marks the test
// failed, but the caller runs on.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QString downFolder()
{
    return QDir(Paths::caches()).filePath(HVFileUtilPlus::kDownFolder);
}

// Where removeLoadingFile() puts the partial file of a transfer it stops.
QString finishedFolder()
{
    return QDir(Paths::caches()).filePath(HVFileUtilPlus::kFinishedFolder);
}

// Every file under a folder with its content.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // Keyed by bare file name. The listing does not descend into subfolders, and a folder that
    // does not exist gives an empty map, so an isEmpty() check holds in both cases.
    QMap<QString, QByteArray> out;
    const QFileInfoList entries = QDir(root).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries)
        out.insert(info.fileName(), readFile(info.absoluteFilePath()));
    return out;
}

} // namespace

TEST(HVQueueManagerTest, QueueTable)
{
    HVQueueManager q;
    const auto a = item(QStringLiteral("A.MP4"));
    const auto b = item(QStringLiteral("B.MP4"));
    const auto c = item(QStringLiteral("C.MP4"));

    // Empty list.
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.length(), 0);
    EXPECT_EQ(q.head(), nullptr);
    // Removing from an empty list is a plain false, and the list stays usable.
    EXPECT_FALSE(q.delete_head());
    EXPECT_EQ(q.isIn(a), -1);
    EXPECT_FALSE(q.delete_value(a));
    EXPECT_TRUE(q.continuance());

    // Tail inserts keep order and refuse an item already held.
    q.insert_tail(a);
    EXPECT_FALSE(q.isEmpty());
    EXPECT_EQ(q.flag(), HVQueueManager::Append);
    q.insert_tail(b);
    q.insert_tail(a);
    // Items compare as shared pointers, so "already held" means the same object. Two objects with
    // equal names would both be accepted.
    EXPECT_EQ(q.mutArrQueue(), (QList<HVSendObjectPtr>{a, b}));
    EXPECT_EQ(q.isIn(b), 1);
    EXPECT_EQ(q.isIn(c), -1);

    // Head inserts do not test for duplicates.
    q.insert_head(b);
    q.insert_head(c);
    // From {a, b}, b goes in front to give {b, a, b}, then c. The double b sets up the removal
    // below.
    EXPECT_EQ(q.mutArrQueue(), (QList<HVSendObjectPtr>{c, b, a, b}));
    EXPECT_EQ(q.head(), c);

    // Removing a value takes every occurrence.
    EXPECT_FALSE(q.delete_value(b));
    // The removal returned false although it dropped both b entries, just as it did on the empty
    // list. The result therefore does not tell whether something was removed; check the list
    // instead.
    EXPECT_EQ(q.flag(), HVQueueManager::Remove);
    EXPECT_EQ(q.mutArrQueue(), (QList<HVSendObjectPtr>{c, a}));

    EXPECT_TRUE(q.delete_head());
    EXPECT_EQ(q.mutArrQueue(), QList<HVSendObjectPtr>{a});
    EXPECT_TRUE(q.delete_head());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_FALSE(q.delete_head());
}

// Gives each test its own card folder and server, and records what the service posts. Tests that
// look at m_loadedBytes set m_expectedLocal before they queue the item, because the observer reads
// that file at the moment the notification arrives.
class HVDownServeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_card.isValid());
        m_server = std::make_unique<HttpFileServer>(m_card.path());
        ASSERT_TRUE(m_server->start());
        // Points the service at this server, so that requestCount() accounts for its camera
        // requests.
        qputenv("ZORVIK_CAMERA_HTTP", m_server->baseUrl().toUtf8());
        for (const QString &name : {HVDownServe::kLoadingNotification, HVDownServe::kLoadedNotification}) {
            // Registered under m_owner so that tear-down can drop both observers in one call. The
            // lambda holds the fixture's address and must not outlive it.
            NotificationCenter::defaultCenter().addObserver(&m_owner, name, [this](const Notification &n) {
                const auto record = n.object.value<HVResultObject>();
                if (n.name == HVDownServe::kLoadingNotification) {
                    m_progress << record;
                } else {
                    // Both lists grow together, so an entry in m_loadedBytes belongs to the record
                    // at the same index in m_loaded.
                    m_loaded << record;
                    // The finished file before the album move takes it.
                    m_loadedBytes << readFile(QDir(downFolder()).filePath(m_expectedLocal));
                }
            });
        }
    }
    void TearDown() override
    {
        // Asking first keeps tear-down from creating the service, since sharedDownServe() makes it
        // on first use.
        if (HVDownServe::hasSharedDownServe()) {
            HVDownServe::sharedDownServe()->pause();
            HVDownServe::sharedDownServe()->removeDownloadQueue();
        }
        NotificationCenter::defaultCenter().removeObserver(&m_owner);
        m_server->stop();
    }

    // The bytes depend on size and seed alone, so a failing run can be repeated with the same
    // content. Different seeds keep one file from passing for another.
    QByteArray putFile(const QString &rel, int size, quint32 seed = 1)
    {
        QRandomGenerator gen(seed);
        QByteArray data(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            data[i] = char(gen.bounded(256));
        writeFile(QDir(m_card.path()).filePath(rel), data);
        return data;
    }
    // The local name comes from the service's own rule, which takes the camera path as well as the
    // name, so tests must not assume it equals the item's name.
    static QString localName(const HVSendObjectPtr &object)
    {
        return HVDownTask::localFileNameFor(object->name(), object->path());
    }

    QTemporaryDir m_card;
    std::unique_ptr<HttpFileServer> m_server;
    QObject m_owner;
    QList<HVResultObject> m_progress;
    QList<HVResultObject> m_loaded;
    QList<QByteArray> m_loadedBytes;
    QString m_expectedLocal;
};

TEST_F(HVDownServeTest, FirstRemovalCallStartsAnIdleDownloaderThatTouchesNothing)
{
    writeFile(QDir(downFolder()).filePath(QStringLiteral("A.MP4")), "partial");
    writeFile(QDir(downFolder()).filePath(QStringLiteral("ZRVK1.JPG")), "photo");
    // Taken before the service exists, so that creating it is covered by the comparison at the end
    // as well.
    const auto before = snapshot(downFolder());

    // Each test runs in its own process: nothing has made the instance yet.
    EXPECT_FALSE(HVDownServe::hasSharedDownServe());
    HVDownServe::sharedDownServe()->removeLoadingFile();
    EXPECT_TRUE(HVDownServe::hasSharedDownServe());
    HVDownServe *serve = HVDownServe::sharedDownServe();
    // This name matches a file on disk but nothing in the queue, so the file must stay.
    serve->removeWaitingQueue(QStringLiteral("A.MP4"));
    serve->removeWaitingQueue(QString());
    serve->removeLoadingFile();
    ManualClock clock;
    clock.advance(1300); // past a tick

    // The clock has passed a tick by now, so an idle service that fetched or moved something on
    // its timer would show up in these checks.
    EXPECT_EQ(m_server->requestCount(), 0);
    EXPECT_TRUE(serve->ququeManager().isEmpty());
    EXPECT_TRUE(serve->ququeManager().continuance());
    EXPECT_EQ(serve->downOperation(), nullptr);
    EXPECT_TRUE(QFileInfo(downFolder()).isDir());
    EXPECT_EQ(snapshot(downFolder()), before);
    EXPECT_TRUE(snapshot(finishedFolder()).isEmpty());
    EXPECT_TRUE(m_progress.isEmpty() && m_loaded.isEmpty());
}

TEST_F(HVDownServeTest, RemoveWaitingTakesTheFirstItemOfThatNameOnly)
{
    HVDownServe *serve = HVDownServe::sharedDownServe();
    serve->ququeManager().setContinuance(false); // as while a transfer runs
    const auto first = item(QStringLiteral("A.MP4"), QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/A.MP4"));
    const auto other = item(QStringLiteral("B.MP4"));
    const auto second = item(QStringLiteral("A.MP4"), QStringLiteral("/tmp/fuse_d/DCIM/101MEDIA/A.MP4"));
    serve->ququeManager().insert_tail(first);
    serve->ququeManager().insert_tail(other);
    serve->ququeManager().insert_tail(second);
    serve->ququeManager().insert_head(first);

    // The queue is {first, first, other, second}. The name finds first, and both of its entries go
    // because removal works by object. The other A.MP4 from 101MEDIA is a different object and
    // stays.
    serve->removeWaitingQueue(QStringLiteral("A.MP4"));
    EXPECT_EQ(serve->ququeManager().mutArrQueue(), (QList<HVSendObjectPtr>{other, second}));
    serve->removeWaitingQueue(QStringLiteral("none"));
    EXPECT_EQ(serve->ququeManager().length(), 2);
    QCoreApplication::processEvents(); // a queued start would run here
    EXPECT_EQ(serve->downOperation(), nullptr);
    EXPECT_EQ(m_server->requestCount(), 0);
}

TEST(HVDownLoadOperationTest, RequestAndCachedLength)
{
    // The request is built and inspected but not sent, so nothing has to listen at this address.
    const QUrl url(QStringLiteral("http://127.0.0.1:1/DCIM/A.MP4"));
    EXPECT_FALSE(HVDownLoadOperation::requestWithUrlRange(url, 0).hasRawHeader("Range"));
    // This offset is above 4294967295, the largest unsigned 32-bit value, so a narrower type
    // anywhere on the way would change the header.
    EXPECT_EQ(HVDownLoadOperation::requestWithUrlRange(url, 5000000000LL).rawHeader("Range"),
              QByteArray("bytes=5000000000-"));
    EXPECT_EQ(HVDownLoadOperation::requestWithUrlRange(url, 7).transferTimeout(), 60000);

    const QString file = QDir(testHome()).filePath(QStringLiteral("part.bin"));
    // The file does not exist yet; a missing file counts as 0 bytes, which means a start from the
    // beginning.
    EXPECT_EQ(HVDownLoadOperation::cacheFileWithPath(file), 0);
    writeFile(file, QByteArray(12345, 'x'));
    EXPECT_EQ(HVDownLoadOperation::cacheFileWithPath(file), 12345);
    EXPECT_EQ(HVDownLoadOperation::cacheFileWithPath(testHome()), 0); // a folder
    EXPECT_EQ(HVDownLoadOperation::cacheFileWithPath(QString()), 0);
}

// Resumes from the local file's length; no Range for a missing or empty file.
TEST_F(HVDownServeTest, DownloadResumesFromTheLocalFileLength)
{
    struct Case
    {
        const char *label;
        int localBytes; // -1: no local file
        const char *range;
    };
    // With 150000 of 400000 bytes on disk the request asks for the remaining 250000. The file must
    // still end up equal to the whole.
    const Case cases[] = {{"missing", -1, ""}, {"empty", 0, ""}, {"partial", 150000, "bytes=150000-"}};
    HVDownServe *serve = HVDownServe::sharedDownServe();
    serve->setTickMs(20);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        m_progress.clear();
        m_loaded.clear();
        m_loadedBytes.clear();
        // A new name each round keeps the local file and the notifications of one case out of the
        // next.
        const QString name = cameraFileName(n, QStringLiteral(".MP4"), 1);
        const QByteArray data = putFile(QStringLiteral("DCIM/100MEDIA/") + name, 400000, 10 + n);
        ++n;
        // Slows the reply so that the short tick set above falls inside the transfer; an instant
        // reply could end with no progress record to check.
        m_server->setThrottle(1500000);
        const auto object = item(name);
        m_expectedLocal = localName(object);
        const QString local = QDir(downFolder()).filePath(m_expectedLocal);
        if (c.localBytes >= 0)
            writeFile(local, data.left(c.localBytes));
        // The server's count runs on through all the cases, so each round compares against its own
        // starting value.
        const int requestsBefore = m_server->requestCount();

        serve->downFile(*object);
        ASSERT_TRUE(waitUntil([&] { return !m_loaded.isEmpty(); }, 10000));
        ASSERT_EQ(m_server->requestCount(), requestsBefore + 1);
        EXPECT_EQ(m_server->requests().last().range, QString::fromLatin1(c.range));
        EXPECT_EQ(m_server->requests().last().path, QStringLiteral("/DCIM/100MEDIA/") + name);
        EXPECT_EQ(m_loadedBytes.first(), data);
        EXPECT_EQ(m_loaded.first().name(), name);
        ASSERT_FALSE(m_progress.isEmpty());
        // Progress counts the bytes that were already on disk.
        const qint64 start = qMax(0, c.localBytes);
        EXPECT_GT(m_progress.first().loadedSize(), start);
        EXPECT_EQ(m_progress.first().allSize(), data.size());
        EXPECT_EQ(m_progress.first().status(), QStringLiteral("status_loading"));
        // Bytes counted for the interval leave out what the resume found on disk: at 180000 loaded
        // after a start at 150000, this can be at most 30000.
        EXPECT_LE(m_progress.first().loadingSize(), m_progress.first().loadedSize() - start);
        // The album move takes the local copy.
        EXPECT_TRUE(waitUntil([&] { return !QFile::exists(local); }));
        EXPECT_TRUE(serve->ququeManager().continuance());
    }
}

TEST_F(HVDownServeTest, FailingItemIsRetriedAFewTimesWithGrowingPauses)
{
    HVDownServe *serve = HVDownServe::sharedDownServe();
    serve->setRetryDelayMs(40);
    putFile(QStringLiteral("DCIM/100MEDIA/F.MP4"), 1000);
    m_server->setErrorStatus(500);
    ManualClock clock;
    serve->downFile(*item(QStringLiteral("F.MP4")));
    // 40, 80, 160 and 320 ms between the five tries, and none before its time.
    int delay = 40;
    for (int attempt = 1; attempt < HVDownServe::kMaxAttempts; ++attempt, delay *= 2) {
        // Wait for the reply to be dealt with as well as counted. The pause is scheduled once the
        // try has ended, so advancing the clock earlier would not count towards it.
        ASSERT_TRUE(waitUntil([&] { return m_server->requestCount() == attempt && !serve->downOperation(); }));
        // Stops 1 ms short and then steps onto the due time. For the third pause that is 159 ms
        // with nothing running, then 160 ms with the next try started.
        clock.advance(delay - 1);
        EXPECT_EQ(serve->downOperation(), nullptr) << "attempt " << attempt;
        clock.advance(1);
        // Started: running, or already answered on a connection kept from the last try.
        EXPECT_TRUE(serve->downOperation() != nullptr || m_server->requestCount() > attempt) << "attempt " << attempt;
    }
    ASSERT_TRUE(waitUntil([&] { return m_server->requestCount() == HVDownServe::kMaxAttempts; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return serve->ququeManager().isEmpty() && !serve->downOperation(); }));
    // Far longer than the 640 ms another doubling would give, so a sixth try would have shown
    // itself.
    clock.advance(60000);
    EXPECT_EQ(serve->downOperation(), nullptr) << "given up";
    EXPECT_EQ(m_server->requestCount(), HVDownServe::kMaxAttempts);
    EXPECT_EQ(serve->dObject()->status(), QStringLiteral("status_cancel"));
    EXPECT_TRUE(m_loaded.isEmpty());

    // Other items are not held up behind one that waits for its next try.
    m_server->setErrorStatus(0);
    m_loaded.clear();
    // The manual clock is not advanced from here on, so the missing file stays in its pause for
    // the rest of the test.
    serve->setRetryDelayMs(60000);
    m_server->setErrorStatus(404);
    serve->downFile(*item(QStringLiteral("missing.MP4")));
    // The count includes the tries spent on F.MP4 above, hence one more than the maximum.
    ASSERT_TRUE(waitUntil([&] { return m_server->requestCount() == HVDownServe::kMaxAttempts + 1; }));
    m_server->setErrorStatus(0);
    const auto good = item(QStringLiteral("F.MP4"));
    m_expectedLocal = localName(good);
    serve->downFile(*good);
    ASSERT_TRUE(waitUntil([&] { return !m_loaded.isEmpty(); }));
    EXPECT_EQ(m_loaded.first().name(), QStringLiteral("F.MP4"));
    EXPECT_EQ(serve->ququeManager().length(), 1); // the missing file, waiting
}

TEST_F(HVDownServeTest, NamesNeverLeaveTheDownloadFolder)
{
    HVDownServe *serve = HVDownServe::sharedDownServe();
    const QByteArray data = putFile(QStringLiteral("DCIM/100MEDIA/E.MP4"), 5000);
    // The name tries to climb out of the folder while the path is an ordinary one, so the download
    // succeeds and shows where the file is really written.
    const auto evil = item(QStringLiteral("../../../escape.MP4"), QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/E.MP4"));
    m_expectedLocal = localName(evil);
    ASSERT_FALSE(m_expectedLocal.contains(QLatin1Char('/')));
    serve->downFile(*evil);
    ASSERT_TRUE(waitUntil([&] { return !m_loaded.isEmpty(); }));
    EXPECT_EQ(m_loadedBytes.first(), data);
    EXPECT_FALSE(QFile::exists(QDir(Paths::caches()).filePath(QStringLiteral("../escape.MP4"))));
    EXPECT_FALSE(QFile::exists(QDir(testHome()).filePath(QStringLiteral("escape.MP4"))));
    // Finished: no current item, so a removal moves nothing (least of all the folder).
    serve->removeLoadingFile();
    EXPECT_TRUE(QFileInfo(downFolder()).isDir());
    EXPECT_TRUE(snapshot(finishedFolder()).isEmpty());

    // A save path outside the folder is refused before any request.
    const int requests = m_server->requestCount();
    const QString outside = QDir(Paths::caches()).filePath(QStringLiteral("outside.MP4"));
    serve->downloadFromURLSavePath(QUrl(m_server->baseUrl() + QStringLiteral("/DCIM/100MEDIA/E.MP4")), outside);
    // As text this path starts with the download folder, but sub/.. cancels out and the second ..
    // climbs above it. A plain prefix comparison would let it through.
    serve->downloadFromURLSavePath(QUrl(m_server->baseUrl() + QStringLiteral("/DCIM/100MEDIA/E.MP4")),
                                   downFolder() + QStringLiteral("/sub/../../outside.MP4"));
    // Refused at once: no transfer was made.
    EXPECT_EQ(serve->downOperation(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_server->requestCount(), requests);
    EXPECT_FALSE(QFile::exists(outside));
    // A refused call must leave the queue free to start the next item.
    EXPECT_TRUE(serve->ququeManager().continuance());
}

TEST_F(HVDownServeTest, RemoveLoadingFileStopsAndMovesThePartialFile)
{
    HVDownServe *serve = HVDownServe::sharedDownServe();
    putFile(QStringLiteral("DCIM/100MEDIA/L.MP4"), 2000000);
    m_server->setThrottle(200000);
    const auto object = item(QStringLiteral("L.MP4"));
    const QString local = QDir(downFolder()).filePath(localName(object));
    serve->downFile(*object);
    // Wait until bytes are on disk, so that there is a partial file to move.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(local).size() > 0; }));

    serve->removeLoadingFile();
    // No events are processed between the call and these checks: the stop, the release of the
    // queue and the move are complete when removeLoadingFile() returns.
    EXPECT_EQ(serve->downOperation(), nullptr);
    EXPECT_TRUE(serve->ququeManager().continuance());
    EXPECT_FALSE(QFile::exists(local));
    const QString moved = QDir(finishedFolder()).filePath(localName(object));
    ASSERT_TRUE(QFile::exists(moved));
    const qint64 size = QFileInfo(moved).size();
    // Another download from start to end: whatever of the first was still on
    // its way has arrived by then, and was not written.
    m_server->setThrottle(0);
    const QByteArray small = putFile(QStringLiteral("DCIM/100MEDIA/SMALL.MP4"), 1000, 3);
    const auto next = item(QStringLiteral("SMALL.MP4"));
    m_expectedLocal = localName(next);
    serve->downFile(*next);
    ASSERT_TRUE(waitUntil([&] { return !m_loaded.isEmpty(); }));
    EXPECT_EQ(QFileInfo(moved).size(), size); // nothing more is written
    // One request for each file: the stopped item was not queued again. The single loaded record
    // below shows that it was not reported as finished either.
    EXPECT_EQ(m_server->requestCount(), 2);
    EXPECT_TRUE(QFileInfo(downFolder()).isDir());
    EXPECT_EQ(m_loaded.size(), 1);
    EXPECT_EQ(m_loaded.first().name(), QStringLiteral("SMALL.MP4"));
    EXPECT_EQ(m_loadedBytes.first(), small);
}
