/*
 * Drives the spare table rows and the image button with simulated mouse events and compares
 * geometry, image names and reported tags with fixed numbers. The file and finished row tests set
 * the shared MainScreen size before they build a row, because those rows take their width from it,
 * and the fixture puts the size back afterwards. A click travels from a button through its row to
 * the delegate, where a recorder keeps the tags in order of arrival. Long presses run on a manual
 * clock, so the test decides exactly when the time is up.
 */
#include "Clock.h"
#include "HVFileTableViewCell.h"
#include "HVFinishedTableViewCell.h"
#include "HVThumbImageView.h"
#include "KDImageButton.h"
#include "KDTableGridViewCell.h"
#include "MainScreen.h"
#include "OlderCameraArt.h"
#include "OlderCameraButton.h"
#include "QXProgressView.h"
#include "TestEnv.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One object serves as delegate for both kinds of row and keeps a separate list per event, so a
// report sent through the wrong operation lands in the wrong list and fails the comparison.
struct Recorder : QObject, HVFileTableViewCellDelegate, HVFinishedTableViewCellDelegate
{
    QList<qint64> taps;
    QList<qint64> longPresses;
    QList<qint64> edits;
    void fileTableViewCellClickedButtonAtIndex(HVFileTableViewCell *, qint64 tag) override { taps << tag; }
    void fileTableViewCellLongPressBtnAtIndex(HVFileTableViewCell *, qint64 tag) override { longPresses << tag; }
    void finishedTableViewCellClickedButtonAtIndex(HVFinishedTableViewCell *, qint64 tag) override { edits << tag; }
};

// Overrides nothing, which compiles only because the delegate's operations have default bodies: a
// delegate may leave out the ones it does not need.
struct Silent : HVFileTableViewCellDelegate
{
};

class SpareCells : public ::testing::Test
{
protected:
    // The screen size is shared by the whole process, so one left behind would change the geometry
    // in later tests.
    void TearDown() override { MainScreen::reset(); }
};

} // namespace

TEST_F(SpareCells, FileRowSpreadsFourSquaresOverTheScreenWidth)
{
    // Four squares share the width with five gaps of 2: (320 - 10) / 4 = 77.5, and each x is the
    // one before plus 79.5, giving 2, 81.5, 161 and 240.5. At 375 the side is 91.25 and the step
    // 93.25.
    struct Case
    {
        int width;
        QList<double> xs;
        double side;
    };
    for (const Case &c : {Case{320, {2, 81.5, 161, 240.5}, 77.5}, Case{375, {2, 95.25, 188.5, 281.75}, 91.25}}) {
        SCOPED_TRACE(c.width);
        MainScreen::setSize(QSize(c.width, 667));
        HVFileTableViewCell cell("file");
        const QList<OlderCameraButton *> buttons{cell.one(), cell.two(), cell.three(), cell.four()};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(HVFileTableViewCell::buttonFrame(i, c.width), QRectF(c.xs[i], 2, c.side, c.side));
            // buttonFrame keeps fractions while a widget's geometry holds whole pixels, so the
            // real button is compared with the rounded frame.
            EXPECT_EQ(buttons[i]->geometry(), HVFileTableViewCell::buttonFrame(i, c.width).toRect());
            EXPECT_EQ(buttons[i]->normalName(), QString("icon"));
            EXPECT_EQ(buttons[i]->property("tag").toInt(), 0) << "the row sets no tags";
        }
        EXPECT_EQ(cell.width(), c.width);
        EXPECT_EQ(cell.palette().color(QPalette::Window), QColor(3, 3, 3));
    }
}

TEST_F(SpareCells, FileRowReportsTapsAndOneLongPressByTag)
{
    ManualClock clock; // before the row: its long-press timer runs on it
    MainScreen::setSize(QSize(320, 568));
    HVFileTableViewCell cell("file");
    cell.show();
    auto recorder = std::make_unique<Recorder>();
    cell.setDelegate(recorder.get());
    const QList<OlderCameraButton *> buttons{cell.one(), cell.two(), cell.three(), cell.four()};
    // Distinct tags tell the buttons apart: 40 to 43 in order, so a tap on the second must report
    // 41.
    for (int i = 0; i < 4; ++i)
        buttons[i]->setTag(40 + i);

    QTest::mouseClick(cell.two(), Qt::LeftButton);
    QTest::mouseClick(cell.four(), Qt::LeftButton);
    EXPECT_EQ(recorder->taps, (QList<qint64>{41, 43}));

    // Held: one report when recognised, none at the release, and no tap.
    QTest::mousePress(cell.three(), Qt::LeftButton);
    // Stopping one step short and then adding it pins the limit: the report comes at kLongPressMs
    // exactly, not before.
    clock.advance(HVFileTableViewCell::kLongPressMs - 1);
    EXPECT_TRUE(recorder->longPresses.isEmpty());
    clock.advance(1);
    EXPECT_EQ(recorder->longPresses, QList<qint64>{42});
    // Moving and holding on after the recognition must not give a second report, so the list still
    // has a single 42 after the release.
    QTest::mouseMove(cell.three(), QPoint(30, 30));
    clock.advance(1000);
    QTest::mouseRelease(cell.three(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(recorder->longPresses, QList<qint64>{42});
    EXPECT_EQ(recorder->taps, (QList<qint64>{41, 43}));

    // Released early: a tap, no long press. Moved away first: neither.
    QTest::mousePress(cell.one(), Qt::LeftButton);
    clock.advance(200);
    QTest::mouseRelease(cell.one(), Qt::LeftButton);
    // The pointer moves 30 pixels each way while pressed, which cancels the long press although
    // far more than its time then passes.
    QTest::mousePress(cell.two(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(cell.two(), QPoint(40, 40));
    clock.advance(1000);
    EXPECT_EQ(recorder->taps, (QList<qint64>{41, 43, 40}));
    EXPECT_EQ(recorder->longPresses, QList<qint64>{42});
    // Ends the press, so no button is held when the next clicks begin.
    QTest::mouseRelease(cell.two(), Qt::LeftButton, {}, QPoint(40, 40));

    // A delegate without the operations, then a gone one, hear nothing.
    Silent silent;
    cell.setDelegate(&silent);
    QTest::mouseClick(cell.one(), Qt::LeftButton);
    cell.setDelegate(recorder.get());
    // The recorder is destroyed while it is still set as the delegate. The click and the hold that
    // follow have no expectation of their own: the row has to get through them without calling the
    // destroyed object.
    recorder.reset();
    QTest::mouseClick(cell.one(), Qt::LeftButton);
    QTest::mousePress(cell.one(), Qt::LeftButton);
    clock.advance(HVFileTableViewCell::kLongPressMs);
    QTest::mouseRelease(cell.one(), Qt::LeftButton);

    // Marking: a white border 4 wide; unmarked: width 0, colour kept.
    cell.setTwoSelected(true);
    EXPECT_EQ(cell.two()->borderWidth(), 4);
    EXPECT_EQ(cell.two()->borderColor(), QColor(Qt::white));
    saveScreenshot(&cell, "unreferenced_file_row_marked");
    cell.setTwoSelected(false);
    EXPECT_EQ(cell.two()->borderWidth(), 0);
    EXPECT_EQ(cell.two()->borderColor(), QColor(Qt::white));
    // Marking is kept per button, so changing the second leaves the first alone.
    EXPECT_EQ(cell.one()->borderWidth(), 0);
}

TEST_F(SpareCells, FinishedRowShowsPlaceholdersAndReportsItsEditButton)
{
    MainScreen::setSize(QSize(320, 568));
    HVFinishedTableViewCell cell("finished");
    cell.show();
    EXPECT_EQ(cell.size(), QSize(320, 80));
    // What a row shows before anything is filled in. The picture ends at 15 + 70 = 85, which is
    // where the labels and the progress bar begin.
    EXPECT_EQ(cell.imgView()->geometry(), QRect(15, 15, 70, 50));
    EXPECT_EQ(cell.imgView()->property("imageName").toString(), QString("video_default"));
    EXPECT_FALSE(cell.imgView()->pixmap().isNull());
    EXPECT_EQ(cell.labelName()->text(), QString("XXXX3349.jpg"));
    EXPECT_EQ(cell.labelName()->geometry(), QRect(85, 10, 150, 25));
    EXPECT_EQ(cell.progress()->geometry(), QRect(85, 37, 150, 10));
    EXPECT_EQ(cell.progressValue(), 0.0);
    EXPECT_EQ(cell.labelDownloadNum()->text(), QString("0.0MB"));
    EXPECT_EQ(cell.labelSpeed()->text(), QString("Edit"));
    EXPECT_EQ(cell.buttonDown()->geometry(), QRect(270, 15, 30, 30));
    // Joined so that one comparison covers both image names and a failure prints the pair.
    EXPECT_EQ(cell.buttonDown()->normalName() + "|" + cell.buttonDown()->pressedName(), QString("edit_nor|edit_pre"));
    // The line takes the last pixel row inside the cell: 79 + 1 = 80, the full height.
    EXPECT_EQ(cell.separator()->geometry(), QRect(0, 79, 320, 1));
    saveScreenshot(&cell, "unreferenced_finished_row");

    auto recorder = std::make_unique<Recorder>();
    cell.setDelegate(recorder.get());
    cell.buttonDown()->setTag(7);
    QTest::mouseClick(cell.buttonDown(), Qt::LeftButton);
    EXPECT_EQ(recorder->edits, QList<qint64>{7});
    recorder.reset();
    QTest::mouseClick(cell.buttonDown(), Qt::LeftButton);
}

TEST_F(SpareCells, ImageButtonStartsWithoutOverlayAndGridRowHoldsButtons)
{
    QWidget screen;
    screen.resize(220, 110);
    screen.setAutoFillBackground(true);
    QPalette palette = screen.palette();
    palette.setColor(QPalette::Window, QColor(3, 3, 3));
    screen.setPalette(palette);
    auto *plain = new KDImageButton(QRect(5, 5, 100, 100), &screen);
    auto *video = new KDImageButton(QRect(115, 5, 100, 100), &screen);
    // Centred in the button: 21 + 58 + 21 = 100.
    EXPECT_EQ(plain->imgViewVideo()->geometry(), QRect(21, 21, 58, 58));
    EXPECT_EQ(plain->labelTime()->parentWidget(), plain->imgViewVideo());
    EXPECT_EQ(plain->labelTime()->geometry(), QRect(0, 30, 58, 30));
    EXPECT_EQ(plain->viewSelect()->geometry(), QRect(0, 0, 100, 100));
    // Five pixels in from the right and bottom edges: 63 + 32 = 95 of 100.
    EXPECT_EQ(plain->imgViewSelect()->geometry(), QRect(63, 63, 32, 32));
    // The overlay and the tick exist from the start at alpha 0, so an owner shows a selection by
    // raising their alpha and creates no widgets for it.
    EXPECT_EQ(OlderCameraArt::alpha(plain->viewSelect()), 0.0);
    EXPECT_EQ(OlderCameraArt::alpha(plain->imgViewSelect()), 0.0);
    EXPECT_TRUE(plain->viewSelect()->testAttribute(Qt::WA_TransparentForMouseEvents));

    plain->setRow(3);
    plain->setColumn(2);
    plain->setUrl("http://127.0.0.1/DCIM/a.jpg");
    EXPECT_EQ(plain->row(), 3);
    EXPECT_EQ(plain->column(), 2);
    EXPECT_EQ(plain->url(), QString("http://127.0.0.1/DCIM/a.jpg"));

    // The owner's part: a picture, the video mark with its time, and the selection.
    plain->setBackgroundNames("icon", QString());
    video->setBackgroundNames("icon", QString());
    video->imgViewVideo()->setPixmap(OlderCameraArt::image("record_bg", QSize(58, 58)));
    video->labelTime()->setText("00:12");
    OlderCameraArt::setAlpha(video->viewSelect(), 0.4);
    OlderCameraArt::setAlpha(video->imgViewSelect(), 1.0);
    int taps = 0;
    QObject::connect(video, &QPushButton::clicked, [&taps] { ++taps; });
    screen.show();
    // The first point falls on the video mark and the overlay, the second on the tick, which
    // covers 63 to 94 both ways. Both must still count as clicks on the button.
    QTest::mouseClick(video, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseClick(video, Qt::LeftButton, {}, QPoint(80, 80));
    EXPECT_EQ(taps, 2) << "the overlay and tick leave taps to the button";
    saveScreenshot(&screen, "unreferenced_image_buttons");

    KDTableGridViewCell row("grid");
    EXPECT_TRUE(row.buttons().isEmpty());
    row.setButtons({plain, video});
    EXPECT_EQ(row.buttons(), (QList<QPushButton *>{plain, video}));
    EXPECT_EQ(row.reuseIdentifier(), QString("grid"));
}
