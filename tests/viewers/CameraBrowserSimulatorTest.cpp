/*
 * Runs the camera file browser end to end against the simulator program: connect, start a session,
 * list a folder, open a photo, download it and delete it. The simulator writes its settings to a
 * file, which the test loads into its own environment before the first connection. Each stage
 * waits for the one before it, since connection, token, listing and image all arrive
 * asynchronously. The simulated card is a plain folder, so results are checked directly on disk. A
 * scope guard restores the shared services and the environment on each way out after it is set up.
 */
#include "AlertView.h"
#include "HVEditView.h"
#include "HVFileDownManager.h"
#include "HVSendCommandHandler.h"
#include "KDSocketServe.h"
#include "KDSocketServeDelegate.h"
#include "NotificationCenter.h"
#include "PhotoLibrary.h"
#include "RQPhotoBrowser.h"
#include "RQTapDetectingImageView.h"
#include "RQZoomingScrollView.h"
#include "ViewerTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace ViewerTest;

namespace {

// Stands in for the camera file browser until it lists the card itself: asks
// the camera for one folder's listing and keeps the reply.
class ListingScreen : public KDSocketServeDelegate
{
public:
    QVariantMap reply;
    void socketServeSuccess(KDSocketServe *, const QVariantMap &r) override
    {
        // Other messages reach the same delegate, so only this reply may end the wait for the
        // listing.
        if (r.value("msg_id").toInt() == 1282)
            reply = r;
    }
};

// Takes the simulator's environment; returns what it replaced, to put back.
QList<QPair<QByteArray, QByteArray>> loadEnvFile(const QString &path)
{
    // Stays empty when the file cannot be opened or holds no assignment, which the caller treats
    // as a failure.
    QList<QPair<QByteArray, QByteArray>> previous;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return previous;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray assignment = line.trimmed().mid(QByteArray("export ").size());
        // Splits at the first equals sign, so a value may contain more of them: "export A=b=c"
        // sets A to "b=c". A line with no sign, or nothing before it, is skipped.
        const int eq = assignment.indexOf('=');
        if (!line.startsWith("export ") || eq <= 0)
            continue;
        const QByteArray name = assignment.left(eq);
        // The old value is read before it is overwritten. A variable that was not set gives a null
        // value, which tells the restoring code to unset it again.
        previous << qMakePair(name, qgetenv(name.constData()));
        qputenv(name.constData(), assignment.mid(eq + 1));
    }
    return previous;
}

bool answerAlert(QWidget *window, int buttonIndex)
{
    if (!waitUntil([] { return !AlertView::visibleAlerts().isEmpty(); }))
        return false;
    // Answers the newest alert, identified by its tag, in case an older one is still showing.
    return ::answerAlert(window, AlertView::visibleAlerts().constLast()->tag(), buttonIndex);
}

} // namespace

// The road of scripts/run against the simulator: a photo of its card opened in
// the browser is downloaded into the album and then deleted from the card.
TEST(CameraBrowserSimulator, PhotoFromTheCardIsDownloadedIntoTheAlbumAndDeleted)
{
    const QString sim = QCoreApplication::applicationDirPath() + "/../tools/sim/zorvik-sim";
    if (!QFile::exists(sim))
        GTEST_SKIP() << "zorvik-sim is not built";
    const QString cardRoot = testHome() + "/card";
    const QString envFile = testHome() + "/sim.env";
    QProcess process;
    process.start(sim, {"--card", cardRoot, "--env-file", envFile});
    ASSERT_TRUE(process.waitForStarted());
    // The file filling up is the sign that the simulator is ready to be used, hence the long
    // limit.
    ASSERT_TRUE(waitUntil([&] { return QFile(envFile).size() > 0; }, 120000));
    const QList<QPair<QByteArray, QByteArray>> previous = loadEnvFile(envFile);
    ASSERT_FALSE(previous.isEmpty());
    HVFileDownManager *m = HVFileDownManager::sharedFileDownManager();
    KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    // Whatever happens, the next tests get the test environment back.
    const auto restore = qScopeGuard([&] {
        AlertView::dismissAll();
        serve->reset();
        m->removeDownTask();
        m->clearFileList();
        m->setFreeSpaceProvider(nullptr);
        StatusBar::setHidden(false);
        for (const auto &[name, value] : previous) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
        process.kill();
        // Waits for the killed simulator to end, so it is not still running when the process
        // object is destroyed.
        process.waitForFinished(5000);
    });

    serve->reset();
    m->removeDownTask();
    m->clearFileList();
    m->setContinuance(1);
    m->setAlbumMove(nullptr);
    // A fixed 4 GiB keeps the result independent of the real disk. The cast makes the product
    // 64-bit; in plain int 4294967296 would overflow.
    m->setFreeSpaceProvider([] { return qint64(4) * 1024 * 1024 * 1024; });
    m->setBytesTotalFree(m->baseBudget());
    {
        ListingScreen lister;
        bool connected = false;
        QObject owner;
        // Registered before the connection is requested, so the success notice cannot be missed.
        NotificationCenter::defaultCenter().addObserver(&owner, LinkNotification::ConnectSuccess,
                                                        [&](const Notification &) { connected = true; });
        HVSendCommandHandler::connectSocket();
        ASSERT_TRUE(waitUntil([&] { return connected; }, 10000));
        HVSendCommandHandler::startSession();
        // A token above 0 shows that the session has started; the listing is requested only after
        // that.
        ASSERT_TRUE(waitUntil([&] { return serve->tokenNumber() > 0; }, 10000));
        serve->setDelegate(&lister);
        const QString folder = QStringLiteral("/tmp/fuse_d/DCIM/100MEDIA/");
        HVSendCommandHandler::lsParam(folder);
        ASSERT_TRUE(waitUntil([&] { return !lister.reply.isEmpty(); }, 10000));
        QList<HVFileManagerObject::Ptr> photos;
        QList<HVFileManagerObject::Ptr> videos;
        HVFileManagerObject::appendFolderListing(lister.reply.value("listing").toList(), folder, photos, videos);
        ASSERT_GE(photos.size(), 2);
        // Copied out now, because the browser works on the list through its address and removes
        // the entry when the photo is deleted.
        const HVFileManagerObject::Ptr record = photos.constFirst();
        // Swaps the camera's root for the local card folder: "/tmp/fuse_d/DCIM/100MEDIA/x" becomes
        // cardRoot + "/DCIM/100MEDIA/x".
        const QString onCard = cardRoot + record->path.mid(QStringLiteral("/tmp/fuse_d").size());
        ASSERT_TRUE(QFile::exists(onCard));

        Screen screen;
        auto *browser = RQPhotoBrowser::browserForCameraFiles(&photos, 0);
        screen.open(browser, 0, true);
        ASSERT_TRUE(waitUntil([&] { return browser->isViewActive(); }));
        // The page opens before its image has come from the simulator, so visibility alone is not
        // enough.
        ASSERT_TRUE(waitUntil(
            [&] {
                RQTapDetectingImageView *picture = currentPage(browser)->photoImageView();
                return picture->isVisible() && !picture->image().isNull();
            },
            60000));
        settleEvents();
        saveScreenshot(screen.window.get(), "sim_photo_browser_camera");

        QTest::mouseClick(browser->editView()->downloadButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !PhotoLibrary::shared().assetsInAlbum("zorvik").isEmpty(); }, 30000));
        const QString inAlbum = PhotoLibrary::shared().assetsInAlbum("zorvik").constFirst().filePath;
        QFile a(inAlbum);
        QFile b(onCard);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Comparing whole contents also catches a download that was cut short or changed on the
        // way into the album.
        EXPECT_EQ(a.readAll(), b.readAll());
        // The counter has to be back at 0 before the delete begins, so the two operations do not
        // overlap.
        ASSERT_TRUE(waitUntil([&] { return browser->buttonLoad()->text() == "0"; }));
        saveScreenshot(screen.window.get(), "sim_photo_browser_downloaded");

        QTest::mouseClick(browser->editView()->deleteButton(), Qt::LeftButton);
        ASSERT_TRUE(answerAlert(screen.window.get(), 1));
        // Confirming the deletion closes the browser, and the return to the root screen marks the
        // point where card and list can be checked.
        ASSERT_TRUE(waitUntil([&] { return screen.nav->topViewController() == screen.root; }, 10000));
        EXPECT_FALSE(QFile::exists(onCard));
        EXPECT_FALSE(photos.contains(record));
        // lister is about to go out of scope, and the shared service must not keep a pointer to
        // it.
        serve->setDelegate(nullptr);
    }
}
