#include "FileBrowserFixture.h"

#include "CameraMessages.h"
#include "Clock.h"
#include "HVSendCommandHandler.h"
#include "Localization.h"
#include "LogCapture.h"

#include <QLabel>
#include <QPointer>

namespace {

// The browser and the camera's replies: each reply reaches the browser that
// asked for it, within its bound.
class FileBrowserReplies : public FileBrowserFixture
{
protected:
    const QString folderParam = kRoot + QStringLiteral("100MEDIA/") + kOptions;

    // The folder's listing is held (never answered) while hold is true.
    void holdFolderListing(const bool &hold)
    {
        camera.setResponder(CameraMsg::ListFiles, [this, &hold](const QJsonObject &c) {
            const QString param = c.value(QStringLiteral("param")).toString();
            if (hold && param == folderParam)
                return QByteArray();
            return folderReply(param);
        });
    }
    QByteArray folderReply(const QString &param) const
    {
        return compactJson({{"rval", 0}, {"msg_id", CameraMsg::ListFiles}, {"listing", listings.value(param)}});
    }
};

} // namespace

// A camera that keeps talking (an event every 10 s) but never answers the
// folder's listing: the listing ends as failed when its reply's bound has
// passed, the browser shows that it could not read the files, the battery
// query queued behind the listing is written, and the link stays up.
TEST_F(FileBrowserReplies, TalkingCameraThatNeverAnswersEndsTheListingAtItsBound)
{
    setFolders({"100MEDIA/"});
    addPhotos(2);
    const bool hold = true;
    holdFolderListing(hold);
    const int connections = camera.commandConnectionCount();
    // Before the listing is written: its bound runs on this clock.
    ManualClock clock;
    open(HVFileViewController::PagePhotos, false);
    ASSERT_TRUE(waitUntil([&] { return listingParams().size() == 2; }));
    HVSendCommandHandler::getBatteryStatus();
    LogCapture log;
    const int step = 10000;
    for (int waited = step; waited < KDSocketServe::kReplyBoundMs; waited += step) {
        clock.advance(step);
        ASSERT_TRUE(sendEventAndWait(QStringLiteral("battery"), {{"param", 80}}));
    }
    clock.advance(step - 1);
    EXPECT_TRUE(browser->isLoading()) << "not before the bound";
    EXPECT_EQ(camera.countOf(CameraMsg::Battery), 0);

    clock.advance(1);
    ASSERT_TRUE(camera.waitForCommand(CameraMsg::Battery)) << "the queue goes on";
    ASSERT_TRUE(waitUntil([&] { return !browser->isLoading(); }));
    EXPECT_TRUE(hintShown(localized("camera_file_list_error")));
    EXPECT_FALSE(browser->labelTips()->isHidden());
    saveScreenshot(window.get(), "file_browser_listing_unanswered");
    EXPECT_TRUE(KDSocketServe::sharedSocketServe()->socket()->isConnected());
    EXPECT_EQ(camera.commandConnectionCount(), connections);
    const QStringList warnings = log.warnings("zorvik.camera");
    ASSERT_EQ(warnings.size(), 1) << log.all().toStdString();
    EXPECT_TRUE(warnings.first().contains(folderParam)) << warnings.first().toStdString();
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("no reply within 60 s"))) << warnings.first().toStdString();
}

// Back, and into the browser again, before the last listing's reply came:
// that late reply goes to the browser that asked for it (gone by now), not to
// the new one; the first browser's "leave file-access" is written, and the
// new browser lists the card itself.
TEST_F(FileBrowserReplies, LateListingReplyStaysWithTheBrowserThatAskedForIt)
{
    setFolders({"100MEDIA/"});
    addPhotos(2);
    bool hold = true;
    holdFolderListing(hold);
    open(HVFileViewController::PagePhotos, false);
    ASSERT_TRUE(waitUntil([&] { return listingParams().size() == 2; }));
    QPointer<HVFileViewController> first(browser);
    QTest::mouseClick(browser->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root && !first; }));

    hold = false;
    browser = new HVFileViewController();
    browser->setType(HVFileViewController::PagePhotos);
    nav->pushViewController(browser, false);
    ASSERT_TRUE(waitUntil([&] { return browser->isOnScreen(); }));
    // The first browser's folder listing is answered now.
    camera.sendCommandBytes(folderReply(folderParam));
    ASSERT_TRUE(waitUntil([&] { return !browser->isLoading(); }, 10000));
    settleEvents();

    EXPECT_EQ(browser->mutArrPhoto().size(), 2);
    EXPECT_EQ(browser->collectionView()->numberOfItems(), 2);
    EXPECT_TRUE(browser->labelTips()->isHidden());
    EXPECT_EQ(listingParams(), (QStringList{kRoot + kOptions, folderParam, kRoot + kOptions, folderParam}));
    const QList<int> ids = camera.commandIds();
    const qsizetype left = ids.indexOf(CameraMsg::LeaveIdle);
    ASSERT_GE(left, 0) << "the first browser's leave file-access";
    EXPECT_LT(left, ids.lastIndexOf(CameraMsg::EnterIdle));
    saveScreenshot(window.get(), "file_browser_after_late_reply");
}
