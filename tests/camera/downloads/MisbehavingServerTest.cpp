/*
 * Runs the two downloaders, HVFileDownManager and HVDownServe, against a local HTTP server that
 * can be told to answer badly, and checks the bytes that reach the disk and the requests the
 * server logged. A test writes random content into a temporary card folder that the server serves,
 * queues it under its camera path, and waits until the file is in the album folder or the task has
 * failed. Both downloaders are shared objects that outlive a single test, so the fixture empties
 * them before and after each one. Server faults are set before the file is queued and lifted
 * before a resume, since the resume has to run against a well-behaved server.
 */
#include "Clock.h"
#include "DownloadNames.h"
#include "HVDownServe.h"
#include "HVDownTask.h"
#include "HVFileDownManager.h"
#include "HVFileUtilPlus.h"
#include "HVHttpTransfer.h"
#include "HttpFileServer.h"
#include "Localization.h"
#include "LowSpeedRule.h"
#include "NotificationCenter.h"
#include "Paths.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

// An HTTP server that misbehaves on purpose. Downloads are exact or fail (and
// keep what they have for a resume); camera names reach the camera as written.
namespace {

// The same seed gives the same bytes. Tests give each file its own seed, so equal content proves
// which file arrived, even where two files have the same size.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(gen.bounded(256));
    return data;
}

// A file that cannot be opened reads as empty, just like an empty one. Comparing the result with
// non-empty expected data therefore also fails when the file is missing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MisbehavingServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_card.isValid());
        m_server = std::make_unique<HttpFileServer>(m_card.path());
        ASSERT_TRUE(m_server->start());
        // Set once the server runs and before anything is queued, so that camera paths are fetched
        // from this server.
        qputenv("ZORVIK_CAMERA_HTTP", m_server->baseUrl().toUtf8());
        m = HVFileDownManager::sharedFileDownManager();
        // The manager may still hold tasks of a preceding test in the same process. Continuance 1
        // lets queued tasks run; a test that must prepare something between queueing and transfer
        // sets it to 0 first.
        m->removeDownTask();
        m->clearFileList();
        m->setContinuance(1);
        m->setFreeSpaceProvider(nullptr);
        m->setAlbumMove(nullptr);
        m->setTransferTimeoutMs(30000);
    }
    void TearDown() override
    {
        m->removeDownTask();
        m->clearFileList();
        // Asking first avoids creating the second downloader merely to stop it. Both downloaders
        // are emptied before the server stops, so no transfer is left running against a server
        // that is gone.
        if (HVDownServe::hasSharedDownServe()) {
            HVDownServe::sharedDownServe()->pause();
            HVDownServe::sharedDownServe()->removeDownloadQueue();
        }
        m_server->stop();
    }

    // Writes a file below the card root, creating its folders, and returns the content for later
    // comparison. The QFile closes on return, so the data is complete on disk before a test queues
    // it.
    QByteArray putFile(const QString &rel, int size, quint32 seed)
    {
        const QByteArray data = randomBytes(size, seed);
        const QString file = QDir(m_card.path()).filePath(rel);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return data;
    }
    // The camera path is "/tmp/fuse_d/" plus rel, which the server sees as "/" plus rel. The size
    // is passed on as given and not checked against the card, so a test can queue a file that does
    // not exist there.
    HVDownTask *queue(const QString &rel, qint64 size)
    {
        HVDownTask *task = HVDownTask::initWithNamePathStatusFileSize(QFileInfo(rel).fileName(),
                                                                      QStringLiteral("/tmp/fuse_d/") + rel, 2, size);
        m->addFileDowningLoad(task);
        return task;
    }
    static QString albumFolder() { return QDir(Paths::pictures()).filePath(QStringLiteral("zorvik")); }
    // Returns contents rather than names, so tests do not depend on what a file is called in the
    // album. Comparing the whole list also catches an extra or duplicate file; a missing folder
    // gives an empty list.
    static QList<QByteArray> albumContents()
    {
        QList<QByteArray> out;
        for (const QString &f : QDir(albumFolder()).entryList(QDir::Files, QDir::Name))
            out << readFile(QDir(albumFolder()).filePath(f));
        return out;
    }
    // Downloaded does not count as an end, because the move to the album still follows it.
    static bool ended(HVDownTask *task)
    {
        return task->status() == HVDownTask::InAlbum || task->status() == HVDownTask::Failed;
    }

    QTemporaryDir m_card;
    // Declared after m_card, so it is destroyed first and the served folder outlives the server.
    std::unique_ptr<HttpFileServer> m_server;
    HVFileDownManager *m = nullptr;
};

} // namespace

TEST_F(MisbehavingServer, CameraNamesWithUrlCharactersFetchThemselves)
{
    // "P%410003" must not be read as "PA0003", nor "#" or "?" cut the name.
    const QStringList names = {QStringLiteral("P%410003.MP4"), QStringLiteral("PA0003.MP4"),
                               QStringLiteral("H#0004.MP4"), QStringLiteral("Q?0005.MP4"),
                               QStringLiteral("S 0006.MP4")};
    // Runs parallel to names: entry i has 2000 + i bytes and seed 70 + i, so no two files match in
    // size or content.
    QList<QByteArray> data;
    for (int i = 0; i < names.size(); ++i)
        data << putFile(QStringLiteral("DCIM/100MEDIA/") + names.at(i), 2000 + i, 70 + quint32(i));
    // Only the file whose name is asked for: no other file answers in its place.
    QFile::remove(QDir(m_card.path()).filePath(QStringLiteral("DCIM/100MEDIA/PA0003.MP4")));
    // An empty entry marks a name that is not queued; the loops below skip it.
    data[1].clear();
    QList<HVDownTask *> tasks;
    for (int i = 0; i < names.size(); ++i) {
        if (!data.at(i).isEmpty())
            tasks << queue(QStringLiteral("DCIM/100MEDIA/") + names.at(i), data.at(i).size());
    }
    ASSERT_TRUE(waitUntil([&] { return std::all_of(tasks.begin(), tasks.end(), ended); }, 20000));
    for (HVDownTask *task : tasks)
        EXPECT_EQ(task->status(), HVDownTask::InAlbum) << task->name().toStdString();
    QStringList paths;
    for (const auto &r : m_server->requests())
        paths << r.path;
    // The log holds decoded paths, as the plain space in "S 0006.MP4" shows. "P%410003.MP4" can
    // appear here only if its percent sign was itself escaped in the request. The exact list also
    // proves one request per file, in queue order.
    EXPECT_EQ(paths, (QStringList{"/DCIM/100MEDIA/P%410003.MP4", "/DCIM/100MEDIA/H#0004.MP4",
                                  "/DCIM/100MEDIA/Q?0005.MP4", "/DCIM/100MEDIA/S 0006.MP4"}));
    const QList<QByteArray> album = albumContents();
    EXPECT_EQ(album.size(), 4);
    for (const QByteArray &d : data) {
        if (!d.isEmpty()) {
            EXPECT_TRUE(album.contains(d));
        }
    }

    // The second downloader builds its addresses the same way.
    const QByteArray more = putFile(QStringLiteral("DCIM/100MEDIA/Z%230007.MP4"), 999, 80);
    HVDownServe *serve = HVDownServe::sharedDownServe();
    HVSendObject object;
    object.setName(QStringLiteral("Z%230007.MP4"));
    object.setPath(QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/Z%230007.MP4"));
    serve->downFile(object);
    ASSERT_TRUE(waitUntil([&] { return albumContents().contains(more); }, 10000));
    EXPECT_EQ(m_server->requests().last().path, QStringLiteral("/DCIM/100MEDIA/Z%230007.MP4"));
}

TEST_F(MisbehavingServer, ShortRangeFailsKeepsThePartAndResumesExactly)
{
    const QByteArray data = putFile(QStringLiteral("DCIM/100MEDIA/R.MP4"), 1000, 90);
    m_server->setShortRange(10); // "206, Content-Range: bytes 0-9/1000", 10 bytes
    HVDownTask *task = queue(QStringLiteral("DCIM/100MEDIA/R.MP4"), data.size());
    ASSERT_TRUE(waitUntil([&] { return ended(task); }));
    EXPECT_EQ(task->status(), HVDownTask::Failed);
    EXPECT_EQ(task->error(), localized("download_incomplete"));
    // The server sent bytes 0 to 9 of 1000, so exactly those ten must remain; the resume below
    // then has to ask for "bytes=10-".
    EXPECT_EQ(readFile(task->savePath()), data.left(10)) << "the part stays for a resume";
    EXPECT_TRUE(albumContents().isEmpty());

    m_server->setShortRange(0);
    task->start();
    ASSERT_TRUE(waitUntil([&] { return task->status() == HVDownTask::InAlbum; }));
    EXPECT_EQ(m_server->requests().last().range, QStringLiteral("bytes=10-"));
    EXPECT_EQ(albumContents(), QList<QByteArray>{data});

    // The second downloader: the same short answer is no success either; its
    // next try resumes from the part.
    ManualClock clock;
    const QByteArray other = putFile(QStringLiteral("DCIM/100MEDIA/S.MP4"), 1000, 91);
    m_server->setShortRange(10);
    HVDownServe *serve = HVDownServe::sharedDownServe();
    // The delay is measured on the manual clock, so the retry cannot start while the checks after
    // the first attempt are running.
    serve->setRetryDelayMs(1000);
    int loaded = 0;
    QObject owner;
    NotificationCenter::defaultCenter().addObserver(&owner, HVDownServe::kLoadedNotification,
                                                    [&](const Notification &) { ++loaded; });
    // The first half of the test has already made requests, so the new one is counted from here.
    const int before = m_server->requestCount();
    HVSendObject object;
    object.setName(QStringLiteral("S.MP4"));
    object.setPath(QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/S.MP4"));
    // A part on disk, so that the request asks for a range.
    const QString local = HVDownServe::localPathFor(object);
    QFile part(local);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(other.left(5));
    part.close();
    serve->downFile(object);
    // Both conditions are needed: the count shows that the attempt has begun, and the missing
    // operation shows that it is over. Before the request there may be no operation either.
    ASSERT_TRUE(waitUntil([&] { return m_server->requestCount() == before + 1 && !serve->downOperation(); }));
    EXPECT_EQ(m_server->requests().last().range, QStringLiteral("bytes=5-"));
    EXPECT_EQ(loaded, 0);
    // Five bytes were on disk and the request for "bytes=5-" brought ten more, which makes 15. The
    // retry must therefore ask for "bytes=15-".
    EXPECT_EQ(readFile(local), other.left(15));
    m_server->setShortRange(0);
    clock.advance(1000);
    ASSERT_TRUE(waitUntil([&] { return loaded == 1; }));
    EXPECT_EQ(m_server->requests().last().range, QStringLiteral("bytes=15-"));
    // Waited for separately, so the test does not rely on the file being in the album by the time
    // of the notification.
    ASSERT_TRUE(waitUntil([&] { return albumContents().contains(other); }));
    // The observer's lambda refers to the local counter, so it must be gone before the test
    // returns.
    NotificationCenter::defaultCenter().removeObserver(&owner);
}

TEST_F(MisbehavingServer, BodyLongerThanAnnouncedStopsAtTheAnnouncedEnd)
{
    const QByteArray data = putFile(QStringLiteral("DCIM/100MEDIA/L.MP4"), 1000, 92);
    constexpr qint64 kExtra = qint64(1) << 30; // a gigabyte more than the file
    m_server->setExtraBytes(kExtra);
    HVDownTask *task = queue(QStringLiteral("DCIM/100MEDIA/L.MP4"), data.size());
    ASSERT_TRUE(waitUntil([&] { return ended(task); }, 20000));
    EXPECT_EQ(task->status(), HVDownTask::InAlbum);
    EXPECT_EQ(albumContents(), QList<QByteArray>{data});
    // Some surplus may already sit in socket buffers when the reader stops, so the check is for
    // less than the full surplus rather than for none.
    EXPECT_LT(m_server->extraBytesSent(), kExtra) << "the transfer stopped reading";
}

TEST_F(MisbehavingServer, NamesThatReadAlikeKeepApartFiles)
{
    // Both files have 3000 bytes, so size cannot tell them apart; only the content can. The names
    // would collide if a space were turned into an underscore.
    const QByteArray a = putFile(QStringLiteral("DCIM/100MEDIA/clip 1.MP4"), 3000, 93);
    const QByteArray b = putFile(QStringLiteral("DCIM/100MEDIA/clip_1.MP4"), 3000, 94);
    // Holds the queue, so the part can be put on disk before either transfer looks for one.
    m->setContinuance(0);
    HVDownTask *ta = queue(QStringLiteral("DCIM/100MEDIA/clip 1.MP4"), a.size());
    HVDownTask *tb = queue(QStringLiteral("DCIM/100MEDIA/clip_1.MP4"), b.size());
    EXPECT_NE(ta->savePath(), tb->savePath());
    // A part of the first on disk must not be taken as the start of the second.
    QFile part(ta->savePath());
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(a.left(1000));
    part.close();
    m->setContinuance(1);
    ASSERT_TRUE(waitUntil([&] { return ta->status() == HVDownTask::InAlbum && tb->status() == HVDownTask::InAlbum; }));
    const QList<QByteArray> album = albumContents();
    EXPECT_TRUE(album.contains(a));
    EXPECT_TRUE(album.contains(b));
}

TEST_F(MisbehavingServer, TrickleFailsAtTheLowSpeedLimitAndResumes)
{
    const QByteArray data = putFile(QStringLiteral("DCIM/100MEDIA/T.MP4"), 50000, 95);
    ManualClock clock;
    m_server->setThrottle(1); // a byte every 50 ms
    HVDownTask *task = queue(QStringLiteral("DCIM/100MEDIA/T.MP4"), data.size());
    ASSERT_TRUE(waitUntil([&] { return task->status() == HVDownTask::Downloading; }));
    // A byte arrives in each second of the clock's time: alive, but slow.
    for (int s = 0; s < LowSpeedRule::kTimeMs / 1000 + 2 && !ended(task); ++s) {
        // Waiting for the file to grow before each clock step ensures that data arrives in every
        // clock second. The failure must then come from the low speed and not from a silent
        // connection. The loop allows two seconds beyond the limit.
        const qint64 size = QFileInfo(task->savePath()).size();
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(task->savePath()).size() > size; }));
        clock.advance(1000);
    }
    ASSERT_TRUE(ended(task));
    EXPECT_EQ(task->status(), HVDownTask::Failed);
    EXPECT_EQ(task->error(), localized("download_too_slow"));
    const QByteArray part = readFile(task->savePath());
    // How many bytes arrive depends on real timing, so the part is checked as a non-empty prefix
    // and the expected range is built from its actual size.
    EXPECT_TRUE(data.startsWith(part));
    EXPECT_GT(part.size(), 0) << "what came is kept";

    m_server->setThrottle(0);
    task->start();
    ASSERT_TRUE(waitUntil([&] { return task->status() == HVDownTask::InAlbum; }));
    EXPECT_EQ(m_server->requests().last().range, QStringLiteral("bytes=%1-").arg(part.size()));
    EXPECT_EQ(albumContents(), QList<QByteArray>{data});
}

TEST_F(MisbehavingServer, CameraDownloadsStayOnTheCamera)
{
    // The redirect target exists and has the size the task expects, so following it would succeed.
    // The failure can then only come from refusing the redirect, and the single logged request
    // confirms it.
    putFile(QStringLiteral("DCIM/100MEDIA/Y.MP4"), 1000, 96);
    // The same server under another host name: a camera file must not follow.
    m_server->setRedirect(QStringLiteral("/DCIM/100MEDIA/X.MP4"),
                          QStringLiteral("http://localhost:%1/DCIM/100MEDIA/Y.MP4").arg(m_server->port()));
    HVDownTask *task = queue(QStringLiteral("DCIM/100MEDIA/X.MP4"), 1000);
    ASSERT_TRUE(waitUntil([&] { return ended(task); }));
    EXPECT_EQ(task->status(), HVDownTask::Failed);
    EXPECT_EQ(task->error(), localized("download_bad_redirect"));
    EXPECT_EQ(m_server->requestCount(), 1);

    using R = HVHttpTransfer::Redirects;
    const QUrl camera(QStringLiteral("http://camera.test/DCIM/A.MP4"));
    const QUrl online(QStringLiteral("https://cdn.example/v.mp4"));
    // The SameHost rows that are refused each change one thing from the camera address: port, host
    // or scheme. The HttpsOnly rows accept another host over https, and plain http only towards
    // the local machine.
    const struct
    {
        R policy;
        QUrl from;
        const char *to;
        bool allowed;
    } cases[] = {
        {R::SameHost, camera, "http://camera.test/DCIM/B.MP4", true},
        {R::SameHost, camera, "http://camera.test:8080/DCIM/B.MP4", false},
        {R::SameHost, camera, "http://example.com/DCIM/B.MP4", false},
        {R::SameHost, camera, "https://camera.test/DCIM/B.MP4", false},
        {R::HttpsOnly, online, "https://other.example/v.mp4", true},
        {R::HttpsOnly, online, "http://other.example/v.mp4", false},
        {R::HttpsOnly, online, "http://127.0.0.1:8000/v.mp4", true},
        {R::HttpsOnly, online, "http://localhost/v.mp4", true},
        {R::HttpsOnly, online, "ftp://other.example/v.mp4", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HVHttpTransfer::redirectAllowed(c.policy, c.from, QUrl(QString::fromLatin1(c.to))), c.allowed)
            << c.to;
}

TEST_F(MisbehavingServer, AlbumMoveRenamesInsteadOfCopying)
{
    const QByteArray data = putFile(QStringLiteral("DCIM/100MEDIA/BIG.MP4"), 200000, 97);
    m->setContinuance(0);
    HVDownTask *task = queue(QStringLiteral("DCIM/100MEDIA/BIG.MP4"), data.size());
    m->setContinuance(1);
    // The inode of the finished download, taken when the transfer reports it.
    ino_t downloaded = 0;
    QObject owner;
    NotificationCenter::defaultCenter().addObserver(&owner, DownloadNotification::Loaded, [&](const Notification &) {
        // The struct keyword is required because the function stat hides the type of the same
        // name.
        struct stat st
        {
        };
        // The path is only worth reading in the Downloaded state, before the move takes the file
        // away.
        if (task->status() == HVDownTask::Downloaded && ::stat(QFile::encodeName(task->savePath()), &st) == 0)
            downloaded = st.st_ino;
    });
    ASSERT_TRUE(waitUntil([&] { return ended(task); }));
    NotificationCenter::defaultCenter().removeObserver(&owner);
    ASSERT_EQ(task->status(), HVDownTask::InAlbum);
    // Zero means the observer never saw the finished file, which would make the inode comparison
    // meaningless.
    ASSERT_NE(downloaded, ino_t(0));
    const QStringList files = QDir(albumFolder()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(QDir(albumFolder()).filePath(files.first())), &st), 0);
    // A rename within one file system keeps the inode, while a copy made beside the original gets
    // another. The check thus needs the download and album folders on the same file system.
    EXPECT_EQ(st.st_ino, downloaded) << "the album holds the downloaded file itself, not a copy";
    EXPECT_EQ(readFile(QDir(albumFolder()).filePath(files.first())), data);
    EXPECT_FALSE(QFile::exists(task->savePath()));
}
