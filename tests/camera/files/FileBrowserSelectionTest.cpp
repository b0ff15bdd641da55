#include "FileBrowserFixture.h"

#include "Clock.h"
#include "HVDeleteView.h"
#include "HVDownTask.h"
#include "HVEditView.h"
#include "HVFilePageControl.h"
#include "HVFinishedTableViewCell.h"
#include "HVSelectFileView.h"
#include "Localization.h"
#include "MainScreen.h"
#include "OlderCameraButton.h"
#include "PhotoLibrary.h"
#include "QXProgressView.h"
#include "TextFit.h"

#include <QLabel>

namespace {

class FileBrowserSelection : public FileBrowserFixture
{
protected:
    // A press held past the long-press time on a grid cell, on the test's clock.
    void longPress(int index, ManualClock &clock)
    {
        HVPhotoCollectionViewCell *cell = photoCell(index);
        ASSERT_NE(cell, nullptr);
        const QPoint at = cell->rect().center();
        QTest::mousePress(cell, Qt::LeftButton, {}, at);
        clock.advance(HVPhotoCollectionViewCell::kLongPressMs + 10);
        QTest::mouseRelease(cell, Qt::LeftButton, {}, at);
    }
    void tapBar(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The count badge: white digits in the system font 10 on a clear
    // background, at (135, -10, 40, 30) on the page control as the phone
    // places it (W/2 - 80, 9), whole inside the window and clear of the
    // download title's letters.
    void expectBadge(const QString &count)
    {
        QLabel *badge = browser->labelNumber();
        EXPECT_EQ(badge->text(), count);
        HVFilePageControl *control = browser->segmentedControl();
        EXPECT_EQ(TextFit::inWindow(badge), QRect(window->width() / 2 - 80 + 135, 9 - 10, 40, 30));
        EXPECT_EQ(badge->font().pixelSize(), 10);
        EXPECT_EQ(badge->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_TRUE(window->rect().contains(TextFit::labelTextInWindow(badge)));
        QPushButton *title = control->segmentButton(2);
        const QFontMetrics metrics(title->font());
        const QRect letters = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                                  QSize(metrics.horizontalAdvance(title->text()), metrics.height()),
                                                  TextFit::inWindow(title));
        EXPECT_FALSE(TextFit::labelTextInWindow(badge).intersects(letters));
        const QImage shot = window->grab().toImage();
        const QRect digits = TextFit::labelTextInWindow(badge);
        const QRgb red = shot.pixel(TextFit::inWindow(badge).left() + 2, digits.center().y());
        EXPECT_EQ(red & RGB_MASK, qRgb(206, 67, 49) & RGB_MASK) << "nothing drawn behind the digits";
        EXPECT_GT(TextFit::inkContrast(shot, digits, red), 2.0) << "digits drawn over the red";
        EXPECT_EQ(TextFit::labelInkColour(badge, red), qRgb(255, 255, 255) & RGB_MASK);
    }
    QStringList selectedNames() const
    {
        QStringList names;
        for (const auto &record : browser->mutArrPhoto())
            if (record->isSelect)
                names << record->name;
        return names;
    }
    // The camera answers this many more deletes, then none (-1: all).
    void answerDeletes(int count)
    {
        deleteAnswers = count;
        camera.setResponder(1281, [this](const QJsonObject &) {
            if (deleteAnswers == 0)
                return QByteArray();
            if (deleteAnswers > 0)
                --deleteAnswers;
            return compactJson({{"rval", 0}, {"msg_id", 1281}});
        });
    }
    int deleteAnswers = -1;
};

} // namespace

// Long presses and taps select photos; the select bar counts them, selects all
// or none, and cancel leaves select mode with nothing selected.
TEST_F(FileBrowserSelection, LongPressStartsSelectModeAndTheBarSelectsAllOrNone)
{
    setFolders({"100MEDIA/"});
    addPhotos(5);
    open();
    ManualClock clock;
    EXPECT_FALSE(browser->isSelectMode());
    longPress(1, clock);
    EXPECT_TRUE(browser->isSelectMode());
    EXPECT_FALSE(browser->scrollViews()->isScrollEnabled());
    EXPECT_EQ(selectedNames(), QStringList({"ZRVK0001.jpg"}));
    EXPECT_EQ(browser->selectFileView()->labelTitle()->text(), localized("camera_file_selected").arg(1));
    // In select mode a tap toggles; the photo browser does not open.
    tapItem(browser->collectionView(), 3);
    EXPECT_EQ(selectedNames(), QStringList({"ZRVK0001.jpg", "ZRVK0003.jpg"}));
    EXPECT_EQ(nav->topViewController(), browser);
    saveScreenshot(window.get(), "file_browser_select_mode");

    tapBar(browser->selectFileView()->buttonSelectAll());
    EXPECT_EQ(selectedNames().size(), 5);
    EXPECT_TRUE(browser->selectFileView()->isAll());
    EXPECT_EQ(browser->selectFileView()->buttonSelectAll()->text(), localized("No_Select"));
    EXPECT_EQ(browser->selectFileView()->labelTitle()->text(), localized("camera_file_selected_plural").arg(5));
    tapBar(browser->selectFileView()->buttonSelectAll());
    EXPECT_TRUE(selectedNames().isEmpty());
    EXPECT_EQ(browser->selectFileView()->labelTitle()->text(), localized("camera_file_can_select"));
    // A long press on a selected photo deselects it again.
    longPress(2, clock);
    longPress(2, clock);
    EXPECT_TRUE(selectedNames().isEmpty());
    longPress(4, clock);
    tapBar(browser->selectFileView()->buttonCancel());
    EXPECT_FALSE(browser->isSelectMode());
    EXPECT_TRUE(selectedNames().isEmpty());
    EXPECT_TRUE(browser->scrollViews()->isScrollEnabled());
}

// Several photos go to the download manager in grid order and land in the
// album; photos already handed over are not queued twice; a selection over
// the budget is refused with nothing queued.
TEST_F(FileBrowserSelection, SelectedPhotosDownloadIntoTheAlbum)
{
    setFolders({"100MEDIA/"});
    addPhotos(4);
    open();
    ManualClock clock;

    // The budget: the not-yet-loaded total must be strictly below it.
    const qint64 one = browser->mutArrPhoto().at(0)->size + browser->mutArrPhoto().at(1)->size;
    struct Budget
    {
        qint64 budget;
        bool accepted;
    };
    for (const Budget &b : {Budget{one, false}, Budget{0, false}}) {
        longPress(0, clock);
        longPress(1, clock);
        manager->setBytesTotalFree(b.budget);
        tapBar(browser->multiEditView()->downloadButton());
        EXPECT_TRUE(hintShown(localized("camera_file_download_error"))) << b.budget;
        EXPECT_TRUE(browser->isSelectMode());
        EXPECT_TRUE(manager->fileList().isEmpty());
        tapBar(browser->selectFileView()->buttonCancel());
    }
    manager->setBytesTotalFree(one + 1);
    longPress(0, clock);
    longPress(2, clock);
    tapBar(browser->multiEditView()->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return manager->fileList().size() == 2; }));
    EXPECT_EQ(manager->fileList().at(0)->path(), browser->mutArrPhoto().at(0)->path);
    EXPECT_EQ(manager->fileList().at(1)->path(), browser->mutArrPhoto().at(2)->path);
    EXPECT_FALSE(browser->isSelectMode());
    EXPECT_TRUE(hintShown(localized("camera_file_download_add")));
    EXPECT_FALSE(browser->labelNumber()->isHidden());
    expectBadge("2");
    saveScreenshot(window.get(), "file_browser_download_badge");
    ASSERT_TRUE(
        waitUntil([&] { return PhotoLibrary::shared().assetsInAlbum(QStringLiteral("zorvik")).size() == 2; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return browser->labelNumber()->isHidden(); }));

    // Photo 0 again with photo 3: photo 3 is queued, and the hint says some were already there.
    manager->setBytesTotalFree(qint64(1) << 40);
    longPress(0, clock);
    longPress(3, clock);
    tapBar(browser->multiEditView()->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return manager->fileList().size() == 3; }));
    EXPECT_TRUE(hintShown(localized("camera_file_have_download_photo")));
    ASSERT_TRUE(
        waitUntil([&] { return PhotoLibrary::shared().assetsInAlbum(QStringLiteral("zorvik")).size() == 3; }, 20000));

    // The download page shows the manager's tasks.
    QTest::mouseClick(browser->segmentedControl()->segmentButton(2), Qt::LeftButton);
    clock.advance(HVFileViewController::kPageAnimationMs + 20);
    EXPECT_EQ(browser->type(), unsigned(HVFileViewController::PageDownloads));
    EXPECT_EQ(browser->tableViewDownload()->numberOfRows(), 3);
    saveScreenshot(window.get(), "file_browser_downloads");
}

// In select mode the bar's words "Save" and "Delete" are captions: a tap on
// them does nothing; the icons above them act.
TEST_F(FileBrowserSelection, TheBarsWordsAreCaptionsAndItsIconsAct)
{
    setFolders({"100MEDIA/"});
    addPhotos(2);
    open();
    ManualClock clock;
    longPress(0, clock);
    HVEditView *bar = browser->multiEditView();
    EXPECT_EQ(bar->deleteLabel()->text(), localized("photo_edit_delete_label"));
    manager->setBytesTotalFree(qint64(1) << 40);
    tapBar(bar->deleteLabel());
    tapBar(bar->downloadLabel());
    QCoreApplication::processEvents();
    EXPECT_FALSE(AlertView::visibleAlertWithTag(HVFileViewController::kDeleteAlertTag));
    EXPECT_TRUE(manager->fileList().isEmpty());

    tapBar(bar->deleteButton());
    ASSERT_TRUE(AlertView::visibleAlertWithTag(HVFileViewController::kDeleteAlertTag));
    EXPECT_TRUE(isDrawnInsideItsWindow(AlertView::visibleAlertWithTag(HVFileViewController::kDeleteAlertTag)));
    saveScreenshot(window.get(), "file_browser_delete_by_its_icon");
    ASSERT_TRUE(answerAlert(HVFileViewController::kDeleteAlertTag, 0)); // cancel: still selected

    tapBar(bar->downloadButton());
    ASSERT_TRUE(waitUntil([&] { return manager->fileList().size() == 1; }));
    EXPECT_EQ(manager->fileList().at(0)->path(), browser->mutArrPhoto().at(0)->path);
}

// The delete run: one command per selected photo, by camera path; the panel
// counts the replies; the records and their unfinished tasks go. Cancel drops
// the deletes not yet sent. Downloads in progress refuse a delete.
TEST_F(FileBrowserSelection, DeleteRunCountsRepliesAndCancelDropsTheRest)
{
    setFolders({"100MEDIA/", "101MEDIA/"});
    addPhotos(6, "100MEDIA/");
    // The same name in another folder: the reply names its path, not just its name.
    addEntry("101MEDIA/", "ZRVK0001.jpg", "2015-01-01 00:00:00");
    open();
    ManualClock clock;
    ASSERT_EQ(browser->mutArrPhoto().size(), 7);
    ASSERT_TRUE(thumbnailsSettled());

    // A waiting download refuses the delete.
    auto *waiting = new HVDownTask(manager);
    waiting->setPath(kRoot + "100MEDIA/ZRVK0003.jpg");
    waiting->setStatus(HVDownTask::Waiting);
    manager->addFileDowningLoad(waiting);
    longPress(0, clock);
    tapBar(browser->multiEditView()->deleteButton());
    EXPECT_TRUE(hintShown(localized("camer_file_loading_not_delete")));
    EXPECT_FALSE(AlertView::visibleAlertWithTag(HVFileViewController::kDeleteAlertTag));
    // A failed one does not, and leaves the list with its photo.
    waiting->setStatus(HVDownTask::Failed);
    auto *inAlbum = new HVDownTask(manager);
    inAlbum->setPath(kRoot + "101MEDIA/ZRVK0001.jpg");
    inAlbum->setStatus(HVDownTask::InAlbum);
    manager->addFileDowningLoad(inAlbum);

    // Select the other folder's ZRVK0001, ZRVK0000 and ZRVK0003 (grid order: newest first).
    longPress(0, clock); // off again
    QList<int> chosen;
    for (int i = 0; i < browser->mutArrPhoto().size(); ++i) {
        const QString path = browser->mutArrPhoto().at(i)->path;
        if (path == kRoot + "101MEDIA/ZRVK0001.jpg" || path.endsWith("100MEDIA/ZRVK0000.jpg") ||
            path.endsWith("100MEDIA/ZRVK0003.jpg"))
            chosen << i;
    }
    ASSERT_EQ(chosen.size(), 3);
    for (int i : chosen)
        longPress(i, clock);
    answerDeletes(-1);
    tapBar(browser->multiEditView()->deleteButton());
    ASSERT_TRUE(answerAlert(HVFileViewController::kDeleteAlertTag, 1));
    ASSERT_TRUE(waitUntil([&] { return !browser->deleteView() && !browser->isSelectMode(); }, 10000));
    const QStringList deleted = paramsOf(1281);
    ASSERT_EQ(deleted.size(), 3);
    EXPECT_TRUE(deleted.contains(kRoot + "101MEDIA/ZRVK0001.jpg"));
    QStringList left;
    for (const auto &record : browser->mutArrPhoto())
        left << record->path;
    EXPECT_EQ(left, QStringList({kRoot + "100MEDIA/ZRVK0001.jpg", kRoot + "100MEDIA/ZRVK0002.jpg",
                                 kRoot + "100MEDIA/ZRVK0004.jpg", kRoot + "100MEDIA/ZRVK0005.jpg"}));
    EXPECT_EQ(manager->fileList(), QList<HVDownTask *>({inAlbum})) << "the failed task left, the album's stayed";
    EXPECT_EQ(waiting->status(), HVDownTask::Failed);

    // A run of three whose camera answers only the first: the panel counts 1 of
    // 3; the second waits for its answer; cancel drops the third unsent.
    answerDeletes(1);
    longPress(0, clock);
    longPress(1, clock);
    longPress(2, clock);
    tapBar(browser->multiEditView()->deleteButton());
    ASSERT_TRUE(answerAlert(HVFileViewController::kDeleteAlertTag, 1));
    ASSERT_TRUE(browser->deleteView());
    ASSERT_TRUE(waitUntil([&] { return browser->deleteView()->labelNumber()->text() == "1/3"; }));
    EXPECT_EQ(browser->deleteView()->labelPercentage()->text(), "33%");
    EXPECT_NEAR(browser->deleteView()->progressValue(), 1.0 / 3, 1e-6);
    ASSERT_TRUE(waitUntil([&] { return paramsOf(1281).size() == 5; }));
    saveScreenshot(window.get(), "file_browser_delete_panel");
    {
        // The percentage starts where the bar starts; the count stands at the
        // fixed x 202 of the card, whole; the panel's texts under the title are
        // in the platform's plain grey.
        HVDeleteView *panel = browser->deleteView();
        const QRect bar = TextFit::inWindow(panel->progress());
        EXPECT_EQ(TextFit::labelTextInWindow(panel->labelPercentage()).left(), bar.left());
        EXPECT_EQ(panel->labelNumber()->geometry(), QRect(202, 90, 100, 30));
        EXPECT_TRUE(TextFit::labelShowsAll(panel->labelNumber()));
        EXPECT_FALSE(TextFit::inWindow(panel->labelNumber()).intersects(TextFit::inWindow(panel->labelPercentage())));
        const QImage shot = window->grab().toImage();
        QLabel *status = panel->findChild<QLabel *>(QStringLiteral("statusLabel"));
        ASSERT_NE(status, nullptr);
        for (QLabel *text : {status, panel->labelPercentage(), panel->labelNumber()})
            EXPECT_EQ(TextFit::inkColour(shot, TextFit::labelTextInWindow(text), qRgb(255, 255, 255)),
                      qRgb(128, 128, 128) & RGB_MASK)
                << text->text().toStdString();
    }
    QTest::mouseClick(browser->deleteView()->cancelButton(), Qt::LeftButton);
    settleEvents();
    EXPECT_FALSE(browser->deleteView());
    EXPECT_FALSE(browser->isSelectMode());
    EXPECT_EQ(browser->mutArrPhoto().size(), 3);
    EXPECT_TRUE(selectedNames().isEmpty());
    EXPECT_TRUE(KDSocketServe::sharedSocketServe()->queue().isEmpty()) << "the third delete was dropped";
    EXPECT_EQ(paramsOf(1281).size(), 5);
}

// On a 320-point screen the count at x 202 ends level with the bar's right
// end, 18 points from the edge; on a wider one it stays at 202.
TEST(FileBrowserBars, DeleteCountStaysAtXTwoHundredAndTwo)
{
    for (const int width : {320, 375, 414}) {
        SCOPED_TRACE(width);
        MainScreen::setSize(QSize(width, 667));
        HVDeleteView panel(QRect(0, 0, width, 667));
        EXPECT_EQ(panel.labelNumber()->geometry(), QRect(202, 90, 100, 30));
        if (width == 320) {
            EXPECT_EQ(panel.labelNumber()->geometry().right(), panel.progress()->geometry().right());
        }
    }
    MainScreen::reset();
}

// The two bars report their buttons by tag, and nothing without a delegate.
TEST(FileBrowserBars, ButtonsReportTheirTags)
{
    struct Recorder : HVSelectFileViewDelegate, HVDeleteViewDelegate
    {
        QList<int> tags;
        void selectFileViewClickedButtonAtIndex(HVSelectFileView *, int index) override { tags << index; }
        void deleteViewClickedButtonAtIndex(HVDeleteView *, int index) override { tags << index; }
    } recorder;
    HVSelectFileView bar(QRect(0, 0, 375, 64));
    HVDeleteView panel(QRect(0, 0, 375, 667));
    bar.show();
    panel.show();
    QTest::mouseClick(bar.buttonCancel(), Qt::LeftButton);
    QTest::mouseClick(bar.buttonSelectAll(), Qt::LeftButton);
    QTest::mouseClick(bar.labelTitle(), Qt::LeftButton);
    QTest::mouseClick(panel.cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(recorder.tags.isEmpty());
    bar.setDelegate(&recorder);
    panel.setDelegate(&recorder);
    QTest::mouseClick(bar.buttonCancel(), Qt::LeftButton);
    QTest::mouseClick(bar.buttonSelectAll(), Qt::LeftButton);
    QTest::mouseClick(bar.labelTitle(), Qt::LeftButton);
    QTest::mouseClick(panel.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.tags, QList<int>({HVSelectFileView::kCancelTag, HVSelectFileView::kSelectAllTag, 0}));
}

// The finished-download row, which no screen shows, reports its edit button to
// the browser, which answers that effects are not offered for the file.
TEST_F(FileBrowserSelection, FinishedRowEditButtonSaysEffectsAreNotOffered)
{
    setFolders({"100MEDIA/"});
    addPhotos(1);
    open();
    HVFinishedTableViewCell row(QStringLiteral("finished"), browser);
    row.setDelegate(browser);
    row.show();
    EXPECT_FALSE(hintShown(localized("camera_file_not_support_effect")));
    QTest::mouseClick(row.buttonDown(), Qt::LeftButton);
    EXPECT_TRUE(hintShown(localized("camera_file_not_support_effect")));
    EXPECT_EQ(browser->mutArrPhoto().size(), 1);
    EXPECT_FALSE(browser->isSelectMode());
}
