/*
 * Runs the file browser against a scripted camera and a local HTTP server, with shared singletons
 * reset around each test. A test fills the card with setFolders(), addEntry() or addPhotos(),
 * calls open(), then drives the screen with taps, alerts and camera events. The same helpers write
 * both the listings and the files under the card's directory, so a listed size matches the bytes
 * downloaded. Responders read these tables at request time, so a test can change them between
 * requests. Screens and replies advance through the event loop, hence the waits.
 */
#pragma once

#include "AlertView.h"
#include "CameraSession.h"
#include "FakeCamera.h"
#include "H264KeyFrame.h"
#include "HUD.h"
#include "HVFileDownManager.h"
#include "HVFileThumbnails.h"
#include "HVFileViewController.h"
#include "HVManagerCenter.h"
#include "HVThumbClient.h"
#include "HttpFileServer.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "NotificationCenter.h"
#include "TestEnv.h"
#include "ViewControllerHUD.h"
#include "Window.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A small JPEG of one colour, as the camera sends a thumbnail.
inline QByteArray jpegOf(const QColor &colour, const QSize &size = QSize(160, 120))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

inline QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The camera of the browser's tests: a FakeCamera with a session, a card of
// listings it answers message 1282 from, thumbnails (1025) sent on the data
// socket, durations (1026), deletes (1281); the card's files over HTTP for
// downloads. The browser is pushed over a root screen in a shown window.
class FileBrowserFixture : public ::testing::Test
{
protected:
    // Both strings are part of the lookup key: the browser asks for "/tmp/fuse_d/DCIM/100MEDIA/ -D
    // -S", and a listing stored without the options, or without their leading space, would not be
    // found.
    static inline const QString kRoot = QStringLiteral("/tmp/fuse_d/DCIM/");
    static inline const QString kOptions = QStringLiteral(" -D -S");

    void SetUp() override
    {
        KDSocketServe::sharedSocketServe()->reset();
        ASSERT_TRUE(card.isValid());
        http = std::make_unique<HttpFileServer>(card.path());
        ASSERT_TRUE(http->start());
        // The address is known only once the server has started, and it has to be in the
        // environment before a download builds its URL.
        qputenv("ZORVIK_CAMERA_HTTP", http->baseUrl().toUtf8());
        manager = HVFileDownManager::sharedFileDownManager();
        manager->removeDownTask();
        manager->clearFileList();
        // 100 GiB whatever the real disk holds, so budget checks give the same figure on every
        // machine. The qint64 comes first to keep the product out of int arithmetic, and the
        // provider is installed before baseBudget() is read.
        manager->setFreeSpaceProvider([] { return qint64(100) * 1024 * 1024 * 1024; });
        manager->setBytesTotalFree(manager->baseBudget());
        manager->setAlbumMove(nullptr);
        manager->setContinuance(1);
        HVThumbClient::sharedManager()->clearQueue();
        HVThumbClient::sharedManager()->setPause(false);
        // Responders go in before the session starts, so the first command already finds its
        // answer.
        scriptCamera();
        ASSERT_TRUE(startCameraSession(camera));
    }

    void TearDown() override
    {
        AlertView::dismissAll();
        // The screens go before the shared queues are emptied, and the events they leave behind
        // are run, so nothing from this test refills a queue after it is cleared.
        window.reset();
        settleEvents();
        manager->removeDownTask();
        manager->clearFileList();
        manager->setFreeSpaceProvider(nullptr);
        HVThumbClient::sharedManager()->clearQueue();
        HVThumbClient::sharedManager()->setPause(false);
        KDSocketServe::sharedSocketServe()->reset();
        // nullopt means no settings at all, which differs from the empty map a test may set.
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
        // Thumbnail work still running would spill into the next test. The result is ignored: a
        // timeout here does not fail the test.
        waitUntil([] { return HVFileThumbnails::isIdle(); }, 10000);
        http->stop();
    }

    void scriptCamera()
    {
        camera.setResponder(1282, [this](const QJsonObject &c) {
            // Refusal is checked first, so a folder that also has a listing is still refused. A
            // folder nobody described answers with success and an empty list.
            const QString param = c.value(QStringLiteral("param")).toString();
            if (refused.contains(param))
                return compactJson({{"rval", -26}, {"msg_id", 1282}});
            return compactJson({{"rval", 0}, {"msg_id", 1282}, {"listing", listings.value(param)}});
        });
        camera.setResponder(1025, [this](const QJsonObject &c) {
            const QString path = c.value(QStringLiteral("param")).toString();
            // A picture set by the test wins, whatever type was asked for; otherwise "idr" gets a
            // video key frame and other types a dark cyan JPEG.
            const QByteArray bytes = thumbnails.contains(path) ? thumbnails.value(path)
                                     : c.value(QStringLiteral("type")).toString() == QLatin1String("idr")
                                         ? keyFrameOf(QColor(40, 110, 170))
                                         : jpegOf(Qt::darkCyan);
            // Queued so that this responder returns its reply with the size before the bytes go
            // out. The bytes are captured by value because the local is gone by then.
            QMetaObject::invokeMethod(
                &camera, [this, bytes] { camera.sendDataBytes(bytes); }, Qt::QueuedConnection);
            return compactJson({{"rval", 0}, {"msg_id", 1025}, {"size", int(bytes.size())}});
        });
        camera.setResponder(1026, [this](const QJsonObject &c) {
            const QString path = c.value(QStringLiteral("param")).toString();
            return compactJson({{"rval", 0}, {"msg_id", 1026}, {"duration", durations.value(path, 3)}});
        });
    }

    // The card's DCIM root lists these folders.
    void setFolders(const QStringList &names)
    {
        // Names carry their trailing slash, since addEntry() joins root, folder and options
        // without adding one. A second call replaces the earlier list.
        QJsonArray list;
        for (const QString &name : names)
            list.append(QJsonObject{{name, QStringLiteral("0 bytes|2015-06-01 10:00:00")}});
        listings.insert(kRoot + kOptions, list);
    }
    // An entry of a folder's listing ("100MEDIA/"), and with a file the bytes
    // on the card for downloads.
    void addEntry(const QString &folder, const QString &name, const QString &time, const QByteArray &bytes = {})
    {
        // Empty bytes select the default picture, so a zero-byte file can't be made this way.
        const QByteArray content = bytes.isEmpty() ? jpegOf(Qt::darkYellow) : bytes;
        // value() hands back a copy, so the longer list has to be inserted again. Entries keep the
        // order of the calls, and a repeated name is listed twice over one file.
        QJsonArray list = listings.value(kRoot + folder + kOptions);
        list.append(QJsonObject{{name, QStringLiteral("%1 bytes|%2").arg(content.size()).arg(time)}});
        listings.insert(kRoot + folder + kOptions, list);
        QDir().mkpath(card.filePath(QStringLiteral("DCIM/") + folder));
        // Nested names and the dot entries appear in the listing only; they can't be written as
        // plain files in the folder.
        if (!name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..")) {
            QFile file(card.filePath(QStringLiteral("DCIM/") + folder + name));
            if (file.open(QIODevice::WriteOnly))
                file.write(content);
        }
    }
    // n photos "ZRVK0000.jpg"... in 100MEDIA, newest first by time.
    void addPhotos(int n, const QString &folder = QStringLiteral("100MEDIA/"))
    {
        // Photo 0 gets 10:59, photo 1 10:58, photo 55 "10:04" with its zero. Photo 60 starts again
        // at 10:59, so the newest-first order holds for up to 60 photos.
        for (int i = 0; i < n; ++i)
            addEntry(folder, cameraFileName(i, QStringLiteral(".jpg")),
                     QStringLiteral("2015-06-01 10:%1:00").arg(59 - i % 60, 2, 10, QLatin1Char('0')));
    }

    // Pass false for waitForListing to look at the screen while it is still loading. The checks
    // are EXPECT because ASSERT can't be used in a function that returns a value. To open a second
    // screen, reset the window and settle events first.
    HVFileViewController *open(unsigned type = HVFileViewController::PagePhotos, bool waitForListing = true)
    {
        window = std::make_unique<Window>();
        root = new ViewController();
        nav = new JNFatherNavigationController(root);
        window->setRootViewController(nav);
        window->show();
        browser = new HVFileViewController();
        // The page is chosen before the push, so the screen first appears on it.
        browser->setType(type);
        nav->pushViewController(browser, false);
        EXPECT_TRUE(waitUntil([&] { return browser->isOnScreen(); }));
        if (waitForListing) {
            EXPECT_TRUE(waitUntil([&] { return !browser->isLoading(); }, 10000));
        }
        settleEvents();
        return browser;
    }

    QStringList listingParams() const
    {
        QStringList params;
        for (const QJsonObject &c : camera.commands()) {
            if (c.value(QStringLiteral("msg_id")).toInt() == 1282)
                params << c.value(QStringLiteral("param")).toString();
        }
        return params;
    }
    // Params come in the order sent, repeats included; a command without one adds an empty string,
    // so the size still counts the commands.
    QStringList paramsOf(int msgId) const
    {
        QStringList params;
        for (const QJsonObject &c : camera.commands()) {
            if (c.value(QStringLiteral("msg_id")).toInt() == msgId)
                params << c.value(QStringLiteral("param")).toString();
        }
        return params;
    }

    HVPhotoCollectionViewCell *photoCell(int index) const
    {
        // Null when the item has no cell at the moment or the cell is of another class.
        return qobject_cast<HVPhotoCollectionViewCell *>(browser->collectionView()->cellForItem(index));
    }
    // A tap where a finger would touch the item.
    void tapItem(HVFileCollectionView *view, int index)
    {
        // Scrolled into view first, as an item outside the visible part may have no cell to click.
        view->scrollToItem(index);
        QWidget *cell = view->cellForItem(index);
        ASSERT_NE(cell, nullptr) << index;
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    }
    // Presses an alert's button as the user would.
    bool answerAlert(int tag, int buttonIndex) { return ::answerAlert(window.get(), tag, buttonIndex); }
    static bool hintShown(const QString &text)
    {
        QWidget *hintWindow = ViewControllerHUD::hintWindow();
        if (!hintWindow)
            return false;
        // The text must match exactly, and a hint already on its way out doesn't count.
        for (HUD *hud : hintWindow->findChildren<HUD *>()) {
            if (hud->text() == text && !hud->isHiding())
                return true;
        }
        return false;
    }
    // The camera sends an event; returns once the application has posted it.
    bool sendEventAndWait(const QString &type, const QJsonObject &extra = QJsonObject())
    {
        // The observer is in place before the event is sent, so a quick answer isn't missed. Any
        // Video notification sets the flag, whatever its type. It is removed on timeout too,
        // because the handler refers to locals of this call.
        QObject owner;
        bool seen = false;
        NotificationCenter::defaultCenter().addObserver(&owner, LinkNotification::Video,
                                                        [&](const Notification &) { seen = true; });
        camera.sendEvent(type, extra);
        const bool ok = waitUntil([&] { return seen; });
        NotificationCenter::defaultCenter().removeObserver(&owner);
        settleEvents();
        return ok;
    }
    // Waits until every thumbnail asked for has come and been shown.
    bool thumbnailsSettled(int timeoutMs = 15000)
    {
        // All four conditions must hold in the same poll: a thumbnail passes from request to
        // socket to decoding, so one empty queue doesn't show that the work is over.
        return waitUntil(
            [&] {
                return HVThumbClient::sharedManager()->queue().isEmpty() && HVFileThumbnails::isIdle() &&
                       KDSocketServe::sharedSocketServe()->queue().isEmpty() &&
                       HVThumbClient::sharedManager()->continuance();
            },
            timeoutMs);
    }

    // Declared before the server, so the directory outlives it: members are destroyed in reverse
    // order.
    QTemporaryDir card;
    std::unique_ptr<HttpFileServer> http;
    FakeCamera camera;
    HVFileDownManager *manager = nullptr;
    QHash<QString, QJsonArray> listings;
    // Holds full listing params, options included, not bare folder names.
    QSet<QString> refused;
    QHash<QString, QByteArray> thumbnails;
    QHash<QString, int> durations;
    std::unique_ptr<Window> window;
    ViewController *root = nullptr;
    JNFatherNavigationController *nav = nullptr;
    HVFileViewController *browser = nullptr;
};
