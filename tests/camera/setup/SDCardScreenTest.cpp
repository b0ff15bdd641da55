/*
 * Tests the memory card screen against a camera that answers command 5 with sizes held in the
 * fixture. One group of cases compares the shown sizes, share and layout with expected texts, the
 * other follows the format button through its alert to command 4. A test changes the fixture's
 * sizes before the screen asks for them, and the next answer carries the new numbers. The format
 * cases also share the download manager, the download folder and the disk cache with the screen.
 */
#include "DiskCache.h"
#include "HVDownTask.h"
#include "HVFileUtilPlus.h"
#include "HVSDCardViewController.h"
#include "MainScreen.h"
#include "QXProgressView.h"
#include "SettingsArt.h"
#include "SetupTestSupport.h"
#include "TextFit.h"

#include <QDir>
#include <QFile>
#include <QLabel>

namespace {

class SDCardScreenTest : public SetupScreenTest
{
protected:
    // The base set-up has to run first because it prepares the camera that the responder is
    // attached to. The responder reads totalKb and freeKb when a request arrives, so later changes
    // take effect without setting it again. A type other than "free" is answered with the total.
    void SetUp() override
    {
        SetupScreenTest::SetUp();
        camera.setResponder(5, [this](const QJsonObject &c) {
            const QString type = c.value("type").toString();
            return compactJson(
                {{"rval", 0}, {"msg_id", 5}, {"type", type}, {"param", type == "free" ? freeKb : totalKb}});
        });
    }

    void TearDown() override
    {
        // The fixture owns the tasks, although the download manager is given their pointers.
        qDeleteAll(tasks);
        SetupScreenTest::TearDown();
    }

    // Returns once both size requests went out and the queue is empty, so the labels can be read
    // at once. EXPECT is used because a fatal assertion cannot stand in a function that returns a
    // value.
    HVSDCardViewController *pushCard()
    {
        screen = new HVSDCardViewController();
        nav->pushViewController(screen, false);
        EXPECT_TRUE(camera.waitForCommand(5, 5000, 2));
        drainQueue();
        return screen;
    }

    // Sizes are in kilobytes: 31250000 / 1024 / 1024 is about 29.8, shown as "29.8G".
    qint64 totalKb = 31250000;
    qint64 freeKb = 15625000;
    QList<HVDownTask *> tasks;
    HVSDCardViewController *screen = nullptr;
};

// Sizes in kilobytes with the expected texts; share is the used part from 0 to 1, and percent is
// the same part rounded to one decimal.
struct SpaceCase
{
    const char *name;
    qint64 total;
    qint64 free;
    const char *percent;
    double share;
    const char *freeText;
    const char *totalText;
};

class CardSpace : public SDCardScreenTest, public ::testing::WithParamInterface<SpaceCase>
{
};

TEST_P(CardSpace, ShowsFreeAndTotalWithTheUsedShare)
{
    const SpaceCase c = GetParam();
    totalKb = c.total;
    freeKb = c.free;
    pushCard();
    const QList<QJsonObject> asked = commandsWithId(5);
    // The size has to be fatal here, since at(0) and at(1) below need both requests.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).value("type").toString(), "total");
    EXPECT_EQ(asked.at(1).value("type").toString(), "free");
    EXPECT_EQ(screen->labelProgress()->text(), c.percent);
    EXPECT_DOUBLE_EQ(screen->shownProgress(), c.share);
    EXPECT_EQ(screen->labelSapce()->text(), localized("sdcard_size").arg(c.freeText, c.totalText));
    // The sizes at (20, 30, 200, 20) and the share at (W - 70, 40, 50, 20) in
    // the sizes' 14 pixels, its text starting at the frame's left edge as a
    // plain label's does; the bar at (20, 75, W - 40, 10); both texts whole
    // in their frames ("100.0%" too) and apart.
    const int w = MainScreen::width();
    EXPECT_EQ(screen->labelSapce()->geometry(), QRect(20, 30, 200, 20));
    EXPECT_EQ(screen->labelProgress()->geometry(), QRect(w - 70, 40, 50, 20));
    EXPECT_EQ(screen->labelProgress()->font().pixelSize(), 14);
    EXPECT_EQ(TextFit::labelTextInWindow(screen->labelProgress()).left(),
              TextFit::inWindow(screen->labelProgress()).left());
    EXPECT_EQ(screen->progress()->geometry(), QRect(20, 75, w - 40, 10));
    EXPECT_TRUE(TextFit::labelShowsAll(screen->labelSapce()));
    EXPECT_TRUE(TextFit::labelShowsAll(screen->labelProgress()));
    EXPECT_FALSE(TextFit::inWindow(screen->labelSapce()).intersects(TextFit::inWindow(screen->labelProgress())));
    if (QString(c.name) == "Half")
        saveScreenshot(window.get(), "sdcard_screen");
    if (QString(c.name) == "Full")
        saveScreenshot(window.get(), "sdcard_screen_full");
}

// The used share is (total - free) / total: WidestSizes gives 1024 / 1048576 = 0.0009765625, shown
// as "0.1%". Its total is exactly 1024 megabytes and still shown in M, which makes the longest
// text. A total of zero must not divide, and more free than total counts as nothing used.
INSTANTIATE_TEST_SUITE_P(Cards, CardSpace,
                         ::testing::Values(SpaceCase{"Half", 31250000, 15625000, "50.0%", 0.5, "14.9G", "29.8G"},
                                           SpaceCase{"NoSize", 0, 0, "0.0%", 0.0, "0.0K", "0.0K"},
                                           SpaceCase{"FreeAboveTotal", 1000, 2000, "0.0%", 0.0, "2.0M", "1000.0K"},
                                           SpaceCase{"Full", 2048, 0, "100.0%", 1.0, "0.0K", "2.0M"},
                                           SpaceCase{"WidestSizes", 1048576, 1047552, "0.1%", 0.0009765625, "1023.0M",
                                                     "1024.0M"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The statuses of the tasks in the download list, and the tag of the alert that the format button
// must then show.
struct FormatCase
{
    const char *name;
    QList<qint64> statuses;
    int tag;
};

class CardFormat : public SDCardScreenTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(CardFormat, WarnsAboutUnfinishedDownloadsAndAbandonsThemBeforeFormatting)
{
    const FormatCase c = GetParam();
    for (qint64 status : c.statuses) {
        auto *task = new HVDownTask();
        task->setStatus(status);
        tasks.append(task);
        HVFileDownManager::sharedFileDownManager()->addFileDowningLoad(task);
    }
    const QString partial = QDir(HVFileUtilPlus::getFilePath(HVFileUtilPlus::kDownFolder)).filePath("ZRVK1000.jpg");
    QFile file(partial);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("partial");
    file.close();
    // The cached entry shows whether the format also clears the disk cache; it is looked up again
    // by "thumb-key".
    DiskCache::shared().setStringForKey("7", "thumb-key", 86400);
    pushCard();
    // Drops the two size requests made on opening, which would otherwise satisfy the wait for two
    // requests after the format.
    camera.clearRecords();

    // Cancel leaves everything as it was.
    QTest::mouseClick(screen->formatButton(), Qt::LeftButton);
    ASSERT_TRUE(answerAlert(c.tag, 0));
    drainQueue();
    EXPECT_EQ(camera.countOf(4), 0);
    EXPECT_EQ(HVFileDownManager::sharedFileDownManager()->fileList().size(), c.statuses.size());
    EXPECT_TRUE(QFile::exists(partial));

    // Equal sizes turn the next answer into "0.0%". The screen showed "50.0%" until now, so the
    // wait below cannot pass on the old text.
    totalKb = 31250000;
    freeKb = totalKb;
    QTest::mouseClick(screen->formatButton(), Qt::LeftButton);
    ASSERT_TRUE(answerAlert(c.tag, 1));
    ASSERT_TRUE(camera.waitForCommand(4));
    const bool abandoned = c.tag == HVSDCardViewController::kFormatWithDownloadsTag;
    // The list ends up empty when the downloads were abandoned or when there were none.
    // AllFinished keeps its three tasks, its partial file and its cache entry.
    EXPECT_EQ(HVFileDownManager::sharedFileDownManager()->fileList().isEmpty(), abandoned || c.statuses.isEmpty());
    EXPECT_EQ(QFile::exists(partial), !abandoned);
    EXPECT_EQ(DiskCache::shared().stringForKey("thumb-key").isEmpty(), abandoned);

    // After the format the space is asked again and the bar shows the empty card.
    ASSERT_TRUE(camera.waitForCommand(5, 5000, 2));
    ASSERT_TRUE(waitUntil([&] { return screen->labelProgress()->text() == "0.0%"; }));
    EXPECT_GT(ids().lastIndexOf(5), ids().indexOf(4));
}

// A waiting, stopped or running task asks for the stronger warning, and one is enough even beside
// finished ones. A failed task counts as finished.
INSTANTIATE_TEST_SUITE_P(
    Lists, CardFormat,
    ::testing::Values(
        FormatCase{"Empty", {}, HVSDCardViewController::kFormatTag},
        FormatCase{"AllFinished",
                   {HVDownTask::InAlbum, HVDownTask::Failed, HVDownTask::Downloaded},
                   HVSDCardViewController::kFormatTag},
        FormatCase{
            "OneWaiting", {HVDownTask::InAlbum, HVDownTask::Waiting}, HVSDCardViewController::kFormatWithDownloadsTag},
        FormatCase{"OneStopped", {HVDownTask::Stopped}, HVSDCardViewController::kFormatWithDownloadsTag},
        FormatCase{"OneRunning", {HVDownTask::Downloading}, HVSDCardViewController::kFormatWithDownloadsTag}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
