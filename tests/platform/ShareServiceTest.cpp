/*
 * Checks sharing to web services, from the page addresses through the action sheet to the reported
 * states, and the activity sheet for an album item. Keys go into zorvik.ini, registerFromSettings
 * connects the services from there, and a chosen share ends as a URL given to UrlOpener. The tests
 * put their own handler there, so URLs are recorded instead of opened. The service and the handler
 * are shared by the whole process, so what a test sets up must be undone before the next one.
 */
#include "ShareService.h"
#include "ActionSheet.h"
#include "ActivityViewController.h"
#include "Localization.h"
#include "Paths.h"
#include "PhotoLibrary.h"
#include "TestEnv.h"
#include "UrlOpener.h"
#include "Window.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// The order must match the setting names in SetUp, and tests also pick by index: 1 is the QQ id, 3
// the Weibo key, 5 the QZone secret. None of these texts occurs in the sample content, so finding
// one in a page address means a key got out.
const QStringList kKeys = {"k-share-7", "100371282", "wx-77", "wb-key-8", "wb-secret-9", "qz-secret-10"};

void writeSetting(const QString &key, const QString &value)
{
    // sync() puts the value on disk before returning, so code that reads the file right afterwards
    // sees it.
    QSettings file(QDir(Paths::config()).filePath(QStringLiteral("zorvik.ini")), QSettings::IniFormat);
    file.setValue(QStringLiteral("endpoints/") + key, value);
    file.sync();
}

class ShareServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Services connected earlier are dropped first, and the settings have to be written before
        // registerFromSettings reads them.
        ShareService::shared().reset();
        for (int i = 0; i < kKeys.size(); ++i)
            writeSetting(QStringList{"share_app_key", "qq_app_id", "wechat_app_id", "weibo_app_key", "weibo_app_secret",
                                     "qzone_app_secret"}
                             .at(i),
                         kKeys.at(i));
        ShareService::shared().registerFromSettings();
        UrlOpener::setHandler([this](const QUrl &url) {
            opened << url;
            return openerAnswers;
        });
    }
    void TearDown() override
    {
        // A test that stopped early may leave a sheet open; it is closed through its cancel
        // button, as a user would do it.
        for (ActionSheet *sheet : ActionSheet::visibleSheets())
            sheet->clickButtonAtIndex(sheet->cancelButtonIndex());
        // Objects given to deleteLater() go only when their deferred event is handled, and no
        // event loop runs here, so the events are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The handler holds this fixture's pointer and must not outlive it.
        UrlOpener::setHandler(nullptr);
        ShareService::shared().reset();
    }

    QList<QUrl> opened;
    // What the replaced opener returns; false plays a browser that refuses the URL.
    bool openerAnswers = true;
};

ShareService::Content sampleContent()
{
    ShareService::Content content;
    // These characters break a query that is not encoded: "&" would start a new item, "#" would
    // begin the fragment and "+" could be read as a space. The url below likewise has its own
    // "&b=2", which must stay inside the one item.
    content.text = QStringLiteral("Look & see = 100% #1 +more 中文");
    content.title = QStringLiteral("My title");
    content.url = QStringLiteral("https://127.0.0.1:9/home/welcome.html?a=1&b=2");
    content.description = QStringLiteral("Description");
    content.image = ShareService::ShareImage::imageWithUrl(QStringLiteral("http://127.0.0.1:9/p.jpg"));
    content.mediaType = ShareService::Image;
    return content;
}

} // namespace

TEST_F(ShareServiceTest, EachServiceHasItsWebPageWithTheContentAndNoKey)
{
    const ShareService::Content content = sampleContent();
    struct Case
    {
        ShareService::Platform platform;
        QString page; // scheme, host and path
        QList<QPair<QString, QString>> items;
    };
    // The shared text travels as "desc" for QQ and QZone but as "title" for Weibo, which gets
    // neither the title nor the description.
    const QList<Case> cases = {
        {ShareService::QQ,
         "https://connect.qq.com/widget/shareqq/index.html",
         {{"url", content.url},
          {"title", content.title},
          {"desc", content.text},
          {"summary", content.description},
          {"pics", content.image.url}}},
        {ShareService::QZone,
         "https://sns.qzone.qq.com/cgi-bin/qzshare/cgi_qzshare_onekey",
         {{"url", content.url},
          {"title", content.title},
          {"desc", content.text},
          {"summary", content.description},
          {"pics", content.image.url}}},
        {ShareService::SinaWeibo,
         "https://service.weibo.com/share/share.php",
         {{"url", content.url}, {"title", content.text}, {"pic", content.image.url}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ShareService::serviceName(c.platform).toStdString());
        const QUrl page = ShareService::shared().webSharePage(c.platform, content);
        EXPECT_EQ(page.adjusted(QUrl::RemoveQuery).toString(), c.page);
        const QUrlQuery query(page);
        // Comparing the number of items catches an extra parameter that the lookups by name below
        // would miss.
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), c.items.size());
        for (const auto &[key, value] : c.items)
            EXPECT_EQ(query.queryItemValue(key, QUrl::FullyDecoded), value) << key.toStdString();
        // The address is searched decoded, so that a key hidden by percent encoding would be found
        // too.
        for (const QString &key : kKeys)
            EXPECT_FALSE(page.toString(QUrl::FullyDecoded).contains(key));
    }
    // WeChat has no web page unless one is configured; only web pages are used.
    EXPECT_TRUE(ShareService::shared().webSharePage(ShareService::WeChat, content).isEmpty());
    // The page is picked up without registering again, so the setting is read when the address is
    // built. Its own "from" item must survive beside the added ones.
    writeSetting("wechat_share_page", "https://127.0.0.1:9/wechat/share?from=zorvik");
    const QUrl wechat = ShareService::shared().webSharePage(ShareService::WeChat, content);
    EXPECT_EQ(wechat.host(), "127.0.0.1");
    EXPECT_EQ(QUrlQuery(wechat).queryItemValue("from"), "zorvik");
    EXPECT_EQ(QUrlQuery(wechat).queryItemValue("desc", QUrl::FullyDecoded), content.text);
    // A configured page takes the place of the built-in one. With a scheme that is not for the web
    // the result is empty; it does not fall back to the built-in address.
    writeSetting("qq_share_page", "file:///etc/passwd");
    EXPECT_TRUE(ShareService::shared().webSharePage(ShareService::QQ, content).isEmpty());
}

TEST_F(ShareServiceTest, SheetOffersTheConnectedServicesAndReportsEachShare)
{
    Window window;
    window.show();
    using States = QList<QPair<ShareService::ResponseState, int>>;
    States states;
    auto record = [&states](ShareService::ResponseState state, ShareService::Platform, const ShareService::Error &e) {
        states << qMakePair(state, e.code);
    };

    // Weibo without its secret is left out.
    ShareService::shared().reset();
    ShareService::shared().connectQQ(kKeys.at(1));
    ShareService::shared().connectSinaWeibo(kKeys.at(3), QString(), QString());
    ShareService::shared().connectQZone(kKeys.at(1), kKeys.at(5));
    ActionSheet *sheet = ShareService::shared().showShareActionSheet(&window, {}, sampleContent(), record);
    ASSERT_NE(sheet, nullptr);
    // QQ, QZone and the cancel button make 3; Weibo has a key but an empty secret.
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), localized("share_service_qq"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), localized("share_service_qzone"));
    saveScreenshot(&window, "share_sheet");
    QTest::mouseClick(sheet->buttonAtIndex(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return states.size() == 2; }));
    // Success means only that the opener accepted the URL, not that anything was posted on the
    // service's page.
    EXPECT_EQ(states, (States{{ShareService::Begin, 0}, {ShareService::Success, 0}}));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.constFirst().host(), "sns.qzone.qq.com");

    // Closed without a choice, a browser that refuses, no service at all.
    states.clear();
    sheet = ShareService::shared().showShareActionSheet(&window, {}, sampleContent(), record);
    QTest::mouseClick(sheet->buttonAtIndex(sheet->cancelButtonIndex()), Qt::LeftButton);
    // Cancel is reported within the click, so there is no wait, and no Begin comes before it.
    EXPECT_EQ(states, (States{{ShareService::Cancel, 0}}));
    states.clear();
    openerAnswers = false;
    ShareService::shared().share(ShareService::QQ, sampleContent(), record);
    ASSERT_TRUE(waitUntil([&] { return states.size() == 2; }));
    // Begin comes even when the browser refuses; the reason follows as the code of the Fail state.
    EXPECT_EQ(states, (States{{ShareService::Begin, 0}, {ShareService::Fail, ShareService::BrowserRefused}}));
    states.clear();
    ShareService::shared().reset();
    // Without a service there is no sheet to return, so the caller learns of it through the
    // callback, with a single Fail and no Begin.
    EXPECT_EQ(ShareService::shared().showShareActionSheet(&window, {}, sampleContent(), record), nullptr);
    ASSERT_TRUE(waitUntil([&] { return states.size() == 1; }));
    EXPECT_EQ(states, (States{{ShareService::Fail, ShareService::NoService}}));
}

TEST(ShareImage, JpegQualityRunsFromZeroToOne)
{
    QImage picture(320, 240, QImage::Format_RGB32);
    // The varied pattern gives the encoder detail to lose, so that the two qualities differ in
    // size.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, ((x + y) * 5) % 256));
    QByteArray qt50;
    QBuffer buffer(&qt50);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 50);
    const ShareService::ShareImage half = ShareService::ShareImage::jpegImage(picture, 0.5);
    // 0.5 has to become Qt's quality 50: the same picture through the same encoder then gives
    // identical bytes.
    EXPECT_EQ(half.jpeg, qt50);
    EXPECT_LT(half.jpeg.size(), ShareService::ShareImage::jpegImage(picture, 1.0).jpeg.size());
    EXPECT_TRUE(ShareService::ShareImage::jpegImage(QImage(), 0.5).isNull());
}

TEST(ActivitySheet, OffersTheDesktopsActionsForAnAlbumItem)
{
    QList<QUrl> opened;
    UrlOpener::setHandler([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    QTemporaryDir folder;
    const QString source = QDir(folder.path()).filePath("clip.mp4");
    {
        // The inner scope closes the file, so its bytes are on disk before the library takes it
        // in.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not really a movie");
    }
    QString asset;
    ASSERT_EQ(PhotoLibrary::shared().saveVideoFile(source, &asset), QString());
    const QString file = PhotoLibrary::shared().filePathForAssetUrl(asset);
    Window window;
    window.show();

    // The happened check runs after the click and looks at the effect itself: the last URL opened
    // or the clipboard's content.
    struct Case
    {
        QString activity; // empty: Cancel
        bool completed;
        std::function<bool()> happened;
    };
    const QList<Case> cases = {
        {ActivityViewController::Open, true, [&] { return opened.constLast() == QUrl::fromLocalFile(file); }},
        {ActivityViewController::ShowInFolder, true,
         [&] { return opened.constLast() == QUrl::fromLocalFile(QFileInfo(file).absolutePath()); }},
        {ActivityViewController::Copy, true,
         [&] { return QGuiApplication::clipboard()->mimeData()->urls() == QList<QUrl>{QUrl::fromLocalFile(file)}; }},
        {QString(), false, [] { return true; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.activity.toStdString());
        auto *controller = new ActivityViewController({QUrl(asset)});
        // Saving to the photos is left out here, which leaves three actions; the last part of the
        // test covers it.
        controller->setExcludedActivityTypes({ActivityViewController::SaveToCameraRoll});
        // Nothing here deletes the controller: it has to delete itself once its sheet is done, and
        // this pointer turns null when it does.
        QPointer<ActivityViewController> alive(controller);
        QString chosen = QStringLiteral("none");
        // Starting from the opposite of the expected value makes the check fail if the handler is
        // not called. "none" does the same for the type, as Cancel reports an empty one.
        bool completed = !c.completed;
        controller->setCompletionHandler([&](const QString &type, bool done) {
            chosen = type;
            completed = done;
        });
        EXPECT_EQ(controller->activityTypes(),
                  (QStringList{ActivityViewController::Open, ActivityViewController::ShowInFolder,
                               ActivityViewController::Copy}));
        controller->presentFrom(&window);
        ASSERT_TRUE(controller->isPresented());
        ActionSheet *sheet = controller->sheet();
        // The buttons stand in the order of activityTypes, so an action's position in that list is
        // also its button index.
        const int index =
            c.activity.isEmpty() ? sheet->cancelButtonIndex() : int(controller->activityTypes().indexOf(c.activity));
        QTest::mouseClick(sheet->buttonAtIndex(index), Qt::LeftButton);
        EXPECT_EQ(chosen, c.activity);
        EXPECT_EQ(completed, c.completed);
        EXPECT_TRUE(c.happened());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
    // Not excluded, an album item can be saved to the photos again.
    auto *controller = new ActivityViewController({QUrl(asset)});
    EXPECT_TRUE(controller->activityTypes().contains(ActivityViewController::SaveToCameraRoll));
    controller->presentFrom(&window);
    const int before = int(PhotoLibrary::shared().savedPhotos().size());
    // Open, ShowInFolder and Copy take 0 to 2, so the action no longer excluded is button 3.
    QTest::mouseClick(controller->sheet()->buttonAtIndex(3), Qt::LeftButton);
    EXPECT_EQ(PhotoLibrary::shared().savedPhotos().size(), before + 1);
    // The handler refers to the local list of opened URLs, so it has to go before this test
    // returns.
    UrlOpener::setHandler(nullptr);
}
