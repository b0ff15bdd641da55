#include "CrossDissolve.h"
#include "FileBrowserFixture.h"

#include "HVDownTask.h"
#include "HVFilePageControl.h"
#include "HVSendCommandHandler.h"
#include "HVVideoTableViewCell.h"
#include "Localization.h"
#include "LogCapture.h"
#include "MainScreen.h"
#include "TextFit.h"

#include <QLabel>
#include <QPixmap>

namespace {

class FileBrowserListing : public FileBrowserFixture
{
};

QStringList pathsOf(const QList<HVFileManagerObject::Ptr> &records)
{
    QStringList paths;
    for (const auto &record : records)
        paths << record->path;
    return paths;
}

} // namespace

// The conversation on the wire: the file-access state, the root, then each
// media folder in the root's order; the records it yields, sorted newest
// first, with "_thm" copies paired and camera names that are no plain file
// names left out.
TEST_F(FileBrowserListing, ListsTheMediaFoldersAndBuildsSortedRecords)
{
    setFolders({"100MEDIA/", "MISC/", "100MEDIA", "101MEDIA/", "../MEDIA/", "102MEDIA/\n"});
    addEntry("100MEDIA/", "A.jpg", "2015-05-31 23:59:59");
    addEntry("100MEDIA/", "V1.mp4", "2015-06-01 09:00:00", QByteArray(5000, 'v'));
    addEntry("100MEDIA/", "V1_thm.mp4", "2015-06-01 09:00:00", QByteArray(500, 't'));
    addEntry("100MEDIA/", "V2_thm.mp4", "2015-06-01 08:00:00"); // its main file comes later: dropped
    addEntry("100MEDIA/", "V2.mp4", "2015-06-01 08:00:00");
    addEntry("100MEDIA/", "../../etc/passwd", "2015-06-01 12:00:00");
    addEntry("100MEDIA/", "sub/B.jpg", "2015-06-01 12:00:00");
    addEntry("100MEDIA/", "..", "2015-06-01 12:00:00");
    addEntry("101MEDIA/", "C.jpg", "2015-06-01 10:00:00");
    addEntry("101MEDIA/", "D.jpg", "2015-06-01 10:00:00");
    addEntry("101MEDIA/", "E.jpg", "2015-06-01 11:00:00");
    // A photo already handed to the download manager (any status) is marked loaded.
    HVDownTask *task = new HVDownTask(manager);
    task->setPath(kRoot + "101MEDIA/D.jpg");
    task->setStatus(HVDownTask::Failed);
    manager->addFileDowningLoad(task);

    open(HVFileViewController::PagePhotos);
    EXPECT_EQ(listingParams(),
              QStringList({kRoot + kOptions, kRoot + "100MEDIA/" + kOptions, kRoot + "101MEDIA/" + kOptions}));
    const QList<int> ids = camera.commandIds();
    ASSERT_GE(ids.indexOf(16777229), 0);
    EXPECT_LT(ids.indexOf(16777229), ids.indexOf(1282)) << "the file-access state comes first";

    EXPECT_EQ(pathsOf(browser->mutArrPhoto()), QStringList({kRoot + "101MEDIA/E.jpg", kRoot + "101MEDIA/D.jpg",
                                                            kRoot + "101MEDIA/C.jpg", kRoot + "100MEDIA/A.jpg"}));
    EXPECT_TRUE(browser->mutArrPhoto().at(1)->isLoaded);
    EXPECT_FALSE(browser->mutArrPhoto().at(0)->isLoaded);
    ASSERT_EQ(browser->mutArrVideo().size(), 2);
    const auto v1 = browser->mutArrVideo().at(0);
    EXPECT_EQ(v1->name, "V1_thm.mp4");
    EXPECT_EQ(v1->pathMain, kRoot + "100MEDIA/V1.mp4");
    EXPECT_EQ(v1->sizeMain, 5000);
    EXPECT_EQ(browser->mutArrVideo().at(1)->path, kRoot + "100MEDIA/V2.mp4");

    // Pages: the grid on page 1, every photo a cell; the download page is the manager's list.
    EXPECT_FALSE(HUD::HUDForView(browser->scrollViews()));
    EXPECT_TRUE(browser->scrollViews()->isScrollEnabled());
    EXPECT_EQ(browser->scrollViews()->contentOffset().x(), MainScreen::width());
    EXPECT_EQ(browser->segmentedControl()->selectedSegmentIndex(), 1);
    EXPECT_EQ(browser->collectionView()->numberOfItems(), 4);
    EXPECT_EQ(browser->collectionView()->visibleCells().size(), 4);
    EXPECT_EQ(&browser->fileLists(), &manager->fileList());
    EXPECT_TRUE(browser->labelTips()->isHidden());
    ASSERT_TRUE(thumbnailsSettled());
    ASSERT_TRUE(waitUntil([&] { return photoCell(3) && photoCell(3)->showsThumbnail(); }));
    waitUntil([&] { return !CrossDissolve::isRunning(photoCell(3)->imgView()); }, 5000);
    saveScreenshot(window.get(), "file_browser_photos");
}

// Names the camera lists twice, or that read the same once decoded, give one
// record, and it names a file the camera has.
TEST_F(FileBrowserListing, OneRecordPerCameraPath)
{
    setFolders({"100MEDIA/"});
    const QString folderParam = kRoot + "100MEDIA/" + kOptions;
    camera.setResponder(1282, [&](const QJsonObject &c) {
        if (c.value(QStringLiteral("param")).toString() != folderParam)
            return compactJson({{"rval", 0}, {"msg_id", 1282}, {"listing", listings.value(kRoot + kOptions)}});
        return QByteArray(R"({"rval":0,"msg_id":1282,"listing":[)"
                          R"({"dup.jpg":"10 bytes|2015-06-01 10:00:00"},)"
                          R"({"dup.jpg":"11 bytes|2015-06-01 10:00:01"},)"
                          R"({"dup.jpg":"12 bytes|2015-06-01 10:00:02"},)"
                          R"({"V1.mp4":"500 bytes|2015-06-01 09:00:00"},)"
                          R"({"V1.mp4":"501 bytes|2015-06-01 09:00:00"},)"
                          R"({"V1_thm.mp4":"50 bytes|2015-06-01 09:00:00"},)"
                          R"({"V1.mp4":"502 bytes|2015-06-01 09:00:00"},)"
                          R"({"B.jpg":"8 bytes|2015-06-01 08:00:00"},)"
                          // A byte-order mark is a character of the name: another file.
                          "{\"\xEF\xBB\xBF"
                          R"(bom.jpg":"7 bytes|2015-06-01 07:00:00"},)"
                          R"({"bom.jpg":"6 bytes|2015-06-01 06:00:00"}]})");
    });
    open(HVFileViewController::PagePhotos);
    const QString bom = QString(QChar(0xFEFF));
    EXPECT_EQ(pathsOf(browser->mutArrPhoto()),
              QStringList({kRoot + "100MEDIA/dup.jpg", kRoot + "100MEDIA/B.jpg", kRoot + "100MEDIA/" + bom + "bom.jpg",
                           kRoot + "100MEDIA/bom.jpg"}));
    EXPECT_EQ(browser->mutArrPhoto().value(0)->size, 10);
    EXPECT_EQ(browser->mutArrPhoto().value(2)->size, 7);
    EXPECT_EQ(browser->mutArrPhoto().value(3)->size, 6);
    EXPECT_EQ(browser->collectionView()->numberOfItems(), 4);
    ASSERT_EQ(browser->mutArrVideo().size(), 1);
    EXPECT_EQ(browser->mutArrVideo().at(0)->path, kRoot + "100MEDIA/V1_thm.mp4");
    EXPECT_EQ(browser->mutArrVideo().at(0)->pathMain, kRoot + "100MEDIA/V1.mp4");
    EXPECT_EQ(browser->mutArrVideo().at(0)->sizeMain, 500);
}

// Cards that end the loading state in other ways, each leaving the screen
// usable: empty, no media folder, a refused root, one refused folder.
TEST_F(FileBrowserListing, EmptyOrRefusedListingsLeaveTheLoadingState)
{
    struct Case
    {
        const char *name;
        QStringList folders;
        QStringList refusedFolders;
        int photos;
        bool hint;
    };
    const QList<Case> cases{
        {"empty card", {}, {}, 0, false},
        {"no media folder", {"MISC/", "100MEDIA"}, {}, 0, false},
        {"refused root", {"100MEDIA/"}, {""}, 0, true},
        {"one folder refused", {"100MEDIA/", "101MEDIA/"}, {"100MEDIA/"}, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        listings.clear();
        refused.clear();
        setFolders(c.folders);
        addPhotos(3, "100MEDIA/");
        addPhotos(2, "101MEDIA/");
        for (const QString &folder : c.refusedFolders)
            refused.insert(kRoot + folder + kOptions);
        open(HVFileViewController::PageVideos);
        EXPECT_FALSE(browser->isLoading());
        EXPECT_EQ(browser->mutArrPhoto().size(), c.photos);
        EXPECT_TRUE(browser->scrollViews()->isScrollEnabled());
        EXPECT_TRUE(browser->segmentedControl()->isUserInteractionEnabled());
        EXPECT_EQ(browser->labelTips()->isHidden(), c.photos > 0);
        EXPECT_FALSE(browser->labelVideoTips()->isHidden());
        EXPECT_EQ(hintShown(localized("camera_file_list_error")), c.hint);
        if (QString(c.name) == "empty card")
            saveScreenshot(window.get(), "file_browser_empty_card");
        window.reset();
        settleEvents();
    }
}

// The video page: one row per video with its place in the list, its date and
// its duration; the camera's duration of 0 reads as one second.
TEST_F(FileBrowserListing, VideoPageShowsRowsWithDateAndDuration)
{
    setFolders({"100MEDIA/"});
    addEntry("100MEDIA/", "V1.mp4", "2015-03-07 10:00:00");
    addEntry("100MEDIA/", "V2.mp4", "2015-03-06 10:00:00");
    durations.insert(kRoot + "100MEDIA/V1.mp4", 75);
    durations.insert(kRoot + "100MEDIA/V2.mp4", 0);
    open(HVFileViewController::PageVideos);
    EXPECT_EQ(browser->scrollViews()->contentOffset().x(), 0);
    EXPECT_EQ(browser->segmentedControl()->selectedSegmentIndex(), 0);
    ASSERT_EQ(browser->tableViewVideo()->visibleCells().size(), 2);
    auto *row = qobject_cast<HVVideoTableViewCell *>(browser->tableViewVideo()->cellForItem(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->countNumAtIndex()->text(), "1/2");
    EXPECT_EQ(row->labelDay()->text(), "07");
    EXPECT_EQ(row->labelMouth()->text(), "03");
    EXPECT_EQ(row->labelYear()->text(), "2015");
    ASSERT_TRUE(thumbnailsSettled());
    EXPECT_EQ(paramsOf(1026), QStringList({kRoot + "100MEDIA/V1.mp4", kRoot + "100MEDIA/V2.mp4"}));
    EXPECT_EQ(browser->mutArrVideo().at(0)->duration, "75");
    EXPECT_EQ(browser->mutArrVideo().at(1)->duration, "1");
    // The key frame decodes off the main thread; the row then shows it and the cached duration.
    ASSERT_TRUE(waitUntil([&] { return row->labelTime()->text() == "01:15"; }));
    auto *second = qobject_cast<HVVideoTableViewCell *>(browser->tableViewVideo()->cellForItem(1));
    ASSERT_TRUE(waitUntil([&] { return second->labelTime()->text() == "00:01"; }));
    waitUntil([&] { return !CrossDissolve::isRunning(row->imgView()); }, 5000);
    saveScreenshot(window.get(), "file_browser_videos");
}

// A video row's labels are white words on a clear background over the key
// frame: no pixel of their frames is darker than the picture beneath them.
TEST(FileBrowserRows, VideoRowLabelsAreWhiteOnAClearBackground)
{
    HVVideoTableViewCell row;
    row.resize(MainScreen::width(), HVVideoTableViewCell::rowHeight());
    const QColor picture(90, 90, 90);
    QPixmap frame(HVVideoTableViewCell::imageSize());
    frame.fill(picture);
    row.imgView()->setPixmap(frame);
    const QImage shot = row.grab().toImage();
    for (QLabel *label : {row.labelDay(), row.labelMouth(), row.labelYear(), row.labelTime(), row.countNumAtIndex()}) {
        SCOPED_TRACE(label->objectName().toStdString());
        ASSERT_FALSE(label->text().isEmpty());
        const QRect box = label->geometry();
        int darker = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (qRed(p) < picture.red() || qGreen(p) < picture.green() || qBlue(p) < picture.blue())
                    ++darker;
            }
        EXPECT_EQ(darker, 0) << "pixels darker than the picture beneath";
        EXPECT_EQ(TextFit::labelInkColour(label, picture.rgb()), qRgb(255, 255, 255) & RGB_MASK);
    }
}

// A change of directory queued before the browser opened (by no screen, or
// one that is gone) is answered while the browser lists the card: that reply
// is not the browser's, which lists the card's root and its media folders
// as ever.
TEST_F(FileBrowserListing, ReplyToACommandTheBrowserDidNotSendDoesNotReachIt)
{
    setFolders({"100MEDIA/", "101MEDIA/"});
    addPhotos(2, "100MEDIA/");
    addPhotos(3, "101MEDIA/");
    // The camera answers the change of directory only once the browser listens.
    camera.setResponder(1283, [](const QJsonObject &) { return QByteArray(); });
    HVSendCommandHandler::cdFile(QStringLiteral("DCIM"));
    ASSERT_TRUE(camera.waitForCommand(1283));
    open(HVFileViewController::PagePhotos, false);
    camera.sendCommandBytes(compactJson({{"rval", 0}, {"msg_id", 1283}, {"pwd", "/tmp/fuse_d/DCIM"}}));

    ASSERT_TRUE(waitUntil([&] { return !browser->isLoading(); }, 10000));
    EXPECT_TRUE(browser->filePath().isEmpty());
    EXPECT_EQ(listingParams(),
              QStringList({kRoot + kOptions, kRoot + "100MEDIA/" + kOptions, kRoot + "101MEDIA/" + kOptions}));
    EXPECT_EQ(browser->mutArrPhoto().size(), 5);
    EXPECT_EQ(browser->collectionView()->numberOfItems(), 5);
}

// A folder where one name is not UTF-8 (a Latin-1 "été" or a CESU-8 pair
// from the card) lists every other file, at the first listing. The odd one
// is left out with one warning that names it: no screen could show it, and
// no command could fetch or delete it by a name that cannot be read.
TEST_F(FileBrowserListing, NameThatIsNotUtf8IsLeftOutAndTheOthersAreListed)
{
    const struct
    {
        const char *name;
        QByteArray odd;
        QString logged;
    } cases[] = {
        {"Latin-1", "\xE9t\xE9.jpg", R"(\xe9t\xe9.jpg)"},
        {"CESU-8", "a\xED\xA0\xBD\xED\xB8\x80.jpg", R"(a\xed\xa0\xbd\xed\xb8\x80.jpg)"},
    };
    setFolders({"100MEDIA/"});
    addEntry("100MEDIA/", "a.jpg", "2015-06-01 10:00:00");
    listings[kRoot + "100MEDIA/" + kOptions].append(QJsonObject{{"ODD", "9 bytes|2015-06-01 11:00:00"}});
    addEntry("100MEDIA/", "b.jpg", "2015-06-01 09:00:00");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        camera.setResponder(1282, [&](const QJsonObject &command) {
            const QJsonArray listing = listings.value(command.value(QStringLiteral("param")).toString());
            return compactJson({{"rval", 0}, {"msg_id", 1282}, {"listing", listing}})
                .replace(QByteArray("\"ODD\""), QByteArray("\"" + c.odd + "\""));
        });
        camera.clearRecords();
        LogCapture log;
        open(HVFileViewController::PagePhotos);
        EXPECT_EQ(pathsOf(browser->mutArrPhoto()), QStringList({kRoot + "100MEDIA/a.jpg", kRoot + "100MEDIA/b.jpg"}));
        EXPECT_EQ(browser->collectionView()->numberOfItems(), 2);
        EXPECT_TRUE(browser->labelTips()->isHidden());
        EXPECT_FALSE(hintShown(localized("camera_file_list_error")));
        EXPECT_EQ(listingParams(), QStringList({kRoot + kOptions, kRoot + "100MEDIA/" + kOptions}));
        const QStringList warnings = log.warnings("zorvik.camera");
        ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
        EXPECT_TRUE(warnings.first().contains(c.logged)) << warnings.first().toStdString();
        window.reset();
        settleEvents();
    }
}

// A reply whose odd bytes stand outside its entries (here the name of one of
// its members) cannot be read: the browser shows the listing failed instead
// of loading for ever, the camera gets the next command, and once the
// camera's reply is sound the browser opened again lists the folder.
TEST_F(FileBrowserListing, ListingThatCannotBeReadFailsAndTheBrowserListsAgain)
{
    setFolders({"100MEDIA/"});
    addPhotos(2, "100MEDIA/");
    const QString folderParam = kRoot + "100MEDIA/" + kOptions;
    camera.setResponder(1282, [&](const QJsonObject &c) {
        if (c.value(QStringLiteral("param")).toString() != folderParam)
            return compactJson({{"rval", 0}, {"msg_id", 1282}, {"listing", listings.value(kRoot + kOptions)}});
        return QByteArray("{\"rval\":0,\"msg_id\":1282,\"caf\xE9\":1,\"listing\":[{\"B.jpg\":\"8 bytes|2015-06-01 "
                          "08:00:00\"}]}");
    });
    open(HVFileViewController::PagePhotos);
    EXPECT_FALSE(browser->isLoading());
    EXPECT_TRUE(browser->mutArrPhoto().isEmpty());
    EXPECT_FALSE(browser->labelTips()->isHidden());
    EXPECT_TRUE(browser->scrollViews()->isScrollEnabled());
    EXPECT_TRUE(hintShown(localized("camera_file_list_error")));
    saveScreenshot(window.get(), "file_browser_listing_not_read");
    HVSendCommandHandler::getBatteryStatus();
    ASSERT_TRUE(camera.waitForCommand(13)) << "the link goes on";

    window.reset();
    settleEvents();
    scriptCamera();
    open(HVFileViewController::PagePhotos);
    EXPECT_EQ(browser->mutArrPhoto().size(), 2);
    EXPECT_EQ(browser->collectionView()->numberOfItems(), 2);
}
