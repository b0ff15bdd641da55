/*
 * Checks the live view's two bars, the first-use guide and the icon menu as widgets on their own,
 * with no camera and no owning screen. Recorder serves as delegate for both bars and lists what
 * they report, while the fixture fills the shared settings store from which the bottom bar picks
 * the option to mark. Tests act by mouse click or by direct call, then read back geometry, picture
 * names, stored values and grabbed pixels. The store and the screen size belong to the whole
 * process, so SetUp replaces the first and TearDown resets the second.
 */
#include "HVCameraBottomView.h"
#include "HVCameraView.h"
#include "HVLeadImgView.h"
#include "HVManagerCenter.h"
#include "LiveViewArt.h"
#include "LogCapture.h"
#include "MainScreen.h"
#include "PopupIconMenu.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "Window.h"

#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each kind of report has its own list, filled in call order, so comparing a whole list catches
// missing, repeated and swapped reports alike.
struct Recorder : QObject, HVCameraViewDelegate, HVCameraBottomViewDelegate
{
    QList<int> topTags;
    QList<int> segments;
    QList<int> bottomTags;
    QList<QString> options;
    void cameraViewButtonIndex(HVCameraView *, int tag) override { topTags << tag; }
    // The index is read from the control during the call, so the control must hold its new
    // selection before it notifies.
    void cameraViewSegment(HVCameraView *, HVSegmentedControl *s) override { segments << s->selectedSegmentIndex(); }
    void cameraBottomViewButtonIndex(HVCameraBottomView *, int tag) override { bottomTags << tag; }
    void cameraBottomViewResultSelectWithButton(HVCameraBottomView *, const QString &r, QPushButton *b) override
    {
        // Joining both parts keeps an empty result visible: a plain press is recorded as "|7p/2s",
        // with nothing before the bar.
        options << r + "|" + b->text();
    }
};

class LiveViewBars : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stored spellings differ from the button texts: "2.0 sec" belongs to the button "2s"
        // and "7 p / 2s" to "7p/2s". The call replaces the whole store, so keys written by an
        // earlier test are gone.
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(
            QVariantMap{{"video_resolution", "1920x1080 30P 16:9"},
                        {"photo_size", "16M"},
                        {"precise_cont_time", "2.0 sec"},
                        {"precise_selftime", "10s"},
                        {"burst_capture_number", "7 p / 2s"}});
    }
    void TearDown() override { MainScreen::reset(); }

    // Matches the exact text in the strip of the current mode and returns null when that mode has
    // no such option. Callers use the result unchecked, so they must ask for a text the strip
    // holds.
    QPushButton *option(HVCameraBottomView &bar, const QString &text)
    {
        for (QPushButton *b : bar.optionButtons())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // A button whose property was never set yields an invalid variant, which reads as false.
    // Comparing the returned list with one text therefore also proves that no second option is
    // marked.
    QStringList marked(HVCameraBottomView &bar)
    {
        QStringList out;
        for (QPushButton *b : bar.optionButtons())
            if (b->property("marked").toBool())
                out << b->text();
        return out;
    }
};

} // namespace

TEST_F(LiveViewBars, BottomBarGeometryFollowsTheScreenHeight)
{
    struct Case
    {
        // Expected positions are kept as distances from the bar's bottom edge, because the bar's
        // height changes with the screen while these distances change only between the listed
        // heights.
        int height;
        int shutterFromBottom; // H - shutter top
        int stripFromBottom;   // H - strip top
        bool border;
    };
    for (const Case &c : {Case{480, 122, 148, false}, Case{568, 162, 218, true}, Case{667, 182, 258, true}}) {
        SCOPED_TRACE(c.height);
        MainScreen::setSize(QSize(320, c.height));
        // The bar starts at y = 244, which is 64 + 180, and takes the rest of the screen. A height
        // of 568 gives H = 324, so the shutter's top is at 324 - 162 = 162 and the strip's at 324
        // - 218 = 106.
        const int H = c.height - 64 - 180;
        // Built after setSize, since the offsets follow the screen's height, which the bar's own
        // rectangle does not state.
        HVCameraBottomView bar(QRect(0, 244, 320, H));
        EXPECT_EQ(bar.buttonOperation()->geometry(), QRect(qRound(160 - 38.5), H - c.shutterFromBottom, 77, 77));
        EXPECT_EQ(bar.viewParamSelect()->geometry(), QRect(0, H - c.stripFromBottom, 320, 30));
        EXPECT_EQ(bar.buttonFileManager()->geometry().size(), QSize(43, 43));
        // Half points are rounded to whole ones: 80 - 38.25 = 41.75 becomes 42, and 240 - 4.75 =
        // 235.25 becomes 235.
        EXPECT_EQ(bar.buttonFileManager()->geometry().x(), qRound(80 - 38.25));
        EXPECT_EQ(bar.buttonCapture()->geometry().x(), qRound(240 - 4.75));
        // One point too far left, right and down, so a border on those three sides falls outside
        // the bar and only its top line can be seen.
        EXPECT_EQ(bar.viewCameraPhoneValue()->geometry(), QRect(-1, H - 60, 322, 61));
        EXPECT_EQ(bar.label()->geometry(), QRect(90, 8, 40, 30));
        EXPECT_EQ(bar.labelPhoneTips()->geometry(), QRect(300, 8, 20, 30));
        EXPECT_EQ(bar.viewCameraPhoneValue()->styleSheet().contains("1px"), c.border);
        EXPECT_EQ(bar.labelTime()->geometry().y(), c.height >= 568 ? 50 : 20);
    }
}

TEST_F(LiveViewBars, PressesReachTheDelegateByTagAndAGoneDelegateHearsNothing)
{
    // Held by pointer so that it can be destroyed halfway through the test while both bars still
    // have it set as their delegate.
    auto recorder = std::make_unique<Recorder>();
    HVCameraView top(QRect(0, 0, 375, 64));
    HVCameraBottomView bar(QRect(0, 275, 375, 392));
    top.setDelegate(recorder.get());
    bar.setDelegate(recorder.get());
    QTest::mouseClick(top.buttonWithTag(20), Qt::LeftButton);
    QTest::mouseClick(top.buttonWithTag(21), Qt::LeftButton);
    // The casts give the braced list one element type, without which the range-for could not
    // deduce it.
    for (QPushButton *b :
         {static_cast<QPushButton *>(bar.buttonFileManager()), static_cast<QPushButton *>(bar.buttonOperation()),
          static_cast<QPushButton *>(bar.buttonCapture())})
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(recorder->topTags, (QList<int>{20, 21}));
    EXPECT_EQ(recorder->bottomTags, (QList<int>{22, 23, 24}));

    // The segment: set from code says nothing, a user's touch says the new index.
    top.segment()->setSelectedSegmentIndex(1);
    // Ends on index 0, so the click on button 1 that follows is a real change and has something to
    // report.
    top.segment()->setSelectedSegmentIndex(0);
    EXPECT_TRUE(recorder->segments.isEmpty());
    QTest::mouseClick(top.segment()->segmentButton(1), Qt::LeftButton);
    EXPECT_EQ(recorder->segments, (QList<int>{1}));

    // The delegate now goes away without the bars being told. The two clicks after it have no
    // assertion of their own: the check is that they do not call into the destroyed object.
    recorder.reset();
    QTest::mouseClick(top.buttonWithTag(20), Qt::LeftButton);
    QTest::mouseClick(bar.buttonOperation(), Qt::LeftButton);
    // The other way to have no delegate, an explicit null, is tried with the segment's report.
    top.setDelegate(nullptr);
    QTest::mouseClick(top.segment()->segmentButton(0), Qt::LeftButton);
}

// The back button's picture sits at (-5, 9, 60, 40); its touch area reaches 4
// points lower, to the platform's 44-point target.
TEST_F(LiveViewBars, BackButtonsPictureSitsAtItsFrameAndATapBelowItStillCounts)
{
    Recorder recorder;
    HVCameraView top(QRect(0, 0, 375, 64));
    top.setDelegate(&recorder);
    QImage expected(top.size(), QImage::Format_ARGB32_Premultiplied);
    // Fills in the bar's own colour first, so that the comparison covers the picture's transparent
    // parts and the area around it too.
    expected.fill(QColor(206, 67, 49));
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(-5, 9, 60, 40), LiveViewArt::image(QStringLiteral("back_nor"), QSize(60, 40)));
    }
    const QImage shot = top.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    // Runs over the full height but only to x = 54, because the picture starts at -5 and is 60
    // wide, so its last visible column is 54.
    for (int y = 0; y < top.height(); ++y)
        for (int x = 0; x < 55; ++x) {
            const QRgb a = shot.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
        }
    // A difference of 2 in a colour channel leaves room for rounding in the blending; a picture
    // shifted or scaled by a point would differ far more along its edges.
    EXPECT_LE(worst, 2);
    QPushButton *back = top.buttonWithTag(HVCameraView::kBackTag);
    EXPECT_EQ(back->geometry().topLeft(), QPoint(-5, 9));
    EXPECT_GE(back->height(), 44);
    // The position is in the button's own coordinates: 42 lies past the picture's height of 40 and
    // within the 44 required above.
    QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(30, 42)); // below the picture
    EXPECT_EQ(recorder.topTags, QList<int>{HVCameraView::kBackTag});
}

TEST_F(LiveViewBars, PhotoModesStripsAndMarkedOptions)
{
    Recorder recorder;
    HVCameraBottomView bar(QRect(0, 345, 375, 322));
    bar.setDelegate(&recorder);
    // The first argument picks the layout, 2 for photo and 0 for record, and the second the photo
    // mode. The call also writes the matching text to "capture_mode", as checked below.
    bar.setCameraCurrentTypeCurrentTakePhotoTypeAndImage(2, 1, QImage());
    EXPECT_EQ(bar.buttonOperation()->normalName(), "shutter_nor");
    EXPECT_EQ(bar.buttonCapture()->normalName(), "time_nor");
    EXPECT_EQ(bar.buttonCapture()->pressedName(), "");
    EXPECT_EQ(bar.optionButtons().size(), 7);
    // Seven options of 45 points each: the last one starts at 6 * 45 = 270.
    EXPECT_EQ(bar.optionButtons().constLast()->geometry(), QRect(270, 0, 45, 30));
    EXPECT_EQ(marked(bar), QStringList{"2s"});
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("capture_mode").toString(), "precise quality cont.");
    // Returns the spelling the store uses, "0.5 sec", and not the text on the button.
    EXPECT_EQ(bar.selectPhotoPrama(option(bar, "0.5s")), "0.5 sec");

    // Writes the button's text where the store's spelling "2.0 sec" belongs, so the lookup finds
    // no match.
    HVManagerCenter::setValueForKey("2s", "precise_cont_time");
    bar.currentTakePhotoType(1);
    EXPECT_TRUE(marked(bar).isEmpty()) << "a value the table does not hold marks nothing";

    bar.currentTakePhotoType(2);
    EXPECT_EQ(marked(bar), QStringList{"10s"});
    // The new store has no self-timer value, which tests the fallback of mode 2, and its burst
    // value "3 p / s" is what mode 3 marks further down.
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(QVariantMap{{"burst_capture_number", "3 p / s"}});
    bar.currentTakePhotoType(2);
    EXPECT_EQ(marked(bar), QStringList{"3s"}) << "no self-timer value marks the first";

    bar.currentTakePhotoType(3);
    EXPECT_EQ(bar.optionButtons().size(), 4);
    EXPECT_EQ(bar.optionButtons()[1]->geometry(), QRect(80, 0, 80, 30));
    // A press only reports; the screen's selectPhotoPrama marks.
    QTest::mouseClick(option(bar, "7p/2s"), Qt::LeftButton);
    EXPECT_EQ(recorder.options, QList<QString>{"|7p/2s"});
    EXPECT_EQ(marked(bar), QStringList{"3p/s"});
    EXPECT_EQ(bar.selectPhotoPrama(option(bar, "7p/2s")), "7 p / 2s");
    EXPECT_EQ(marked(bar), QStringList{"7p/2s"});

    // Mode 5: stored, nothing else changes.
    bar.currentTakePhotoType(5);
    EXPECT_EQ(bar.currentPhotoMode(), 5u);
    EXPECT_EQ(bar.buttonCapture()->normalName(), "lianpai_nor");
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("capture_mode").toString(), "burst quality");
    // In mode 3 the text "7p/2s" came back as "7 p / 2s". Under mode 5 the strip of mode 3 is
    // still there, but the text comes back unchanged.
    EXPECT_EQ(bar.selectPhotoPrama(option(bar, "5p/s")), "5p/s");

    // Layouts 1 and 3 change nothing; the record layout hides the strip and keeps the mode.
    bar.setCameraCurrentTypeCurrentTakePhotoTypeAndImage(1, 0, QImage());
    EXPECT_TRUE(bar.isParamSelectShown());
    bar.setCameraCurrentTypeCurrentTakePhotoTypeAndImage(0, 0, QImage());
    EXPECT_FALSE(bar.isParamSelectShown());
    EXPECT_EQ(bar.currentPhotoMode(), 5u);
    EXPECT_EQ(bar.buttonCapture()->normalName(), "zhuapai_dis");
    // Photo mode 0 has no options, so even the photo layout keeps the strip hidden.
    bar.setCameraCurrentTypeCurrentTakePhotoTypeAndImage(2, 0, QImage());
    EXPECT_FALSE(bar.isParamSelectShown());
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("capture_mode").toString(), "precise quality");
}

// However narrow the options, each text stands whole in its own button, apart
// from its neighbours, marked or not.
TEST_F(LiveViewBars, OptionTextsStandApart)
{
    HVCameraBottomView bar(QRect(0, 345, 375, 322));
    bar.setCameraCurrentTypeCurrentTakePhotoTypeAndImage(2, 1, QImage());
    for (unsigned mode : {1u, 2u, 3u}) {
        SCOPED_TRACE(mode);
        bar.currentTakePhotoType(mode);
        const QList<QPushButton *> options = bar.optionButtons();
        ASSERT_FALSE(options.isEmpty());
        for (QPushButton *marked : options) {
            // Marks each option in turn and then measures them all, so a look that grows or
            // shrinks a marked button is caught for every neighbour.
            bar.selectPhotoPrama(marked);
            for (QPushButton *option : options) {
                const int text = QFontMetrics(option->font()).horizontalAdvance(option->text());
                // The 6 extra points leave 3 on each side of a centred text.
                EXPECT_LE(text + 6, option->width()) << option->text().toStdString();
                EXPECT_EQ(option->font().pixelSize(), 22) << "the strip's own size holds every text";
            }
        }
        // right() is x + width - 1, so buttons at 0 and 80, each 80 wide, compare as 80 >= 79.
        for (qsizetype i = 1; i < options.size(); ++i)
            EXPECT_GE(options[i]->x(), options[i - 1]->geometry().right());
    }
    bar.currentTakePhotoType(1);
    bar.resize(375, 322);
    saveScreenshot(&bar, QStringLiteral("live_view_timelapse_strip"));
}

// The battery panel's captions sit in their 40-point frames with every
// stroke inside ("Phone" advances 40.45 pixels, its strokes fewer), drawn in
// their dark grey, and keep clear of the levels beside them.
TEST_F(LiveViewBars, BatteryCaptionsAreWholeInTheirGreyAndStandApartFromTheLevels)
{
    QWidget screen;
    // The ink checks below need a known background; the same colour is passed to them as qRgb(31,
    // 31, 33).
    screen.setStyleSheet(QStringLiteral("background: rgb(31, 31, 33);"));
    screen.resize(375, 667);
    auto *bar = new HVCameraBottomView(QRect(0, 345, 375, 322), &screen);
    screen.show();
    const QImage shot = screen.grab().toImage();
    struct Case
    {
        QLabel *caption;
        QRect frame;
        QLabel *level;
        QRect levelFrame;
    };
    for (const Case &c :
         {Case{bar->labelCamera(), QRect(10, 0, 40, 60), bar->labelCameraVlaue(), QRect(50, 0, 40, 60)},
          Case{bar->labelPhone(), QRect(275, 0, 40, 60), bar->labelPhoneVlaue(), QRect(315, 0, 40, 60)}}) {
        SCOPED_TRACE(c.caption->text().toStdString());
        EXPECT_EQ(c.caption->geometry(), c.frame);
        EXPECT_EQ(c.level->geometry(), c.levelFrame);
        EXPECT_TRUE(TextFit::labelInkFitsFrame(c.caption, qRgb(31, 31, 33)));
        // The two frames touch, since 10 + 40 = 50 is where the level begins, so it is the drawn
        // texts that have to keep apart.
        EXPECT_FALSE(TextFit::labelTextInWindow(c.caption).intersects(TextFit::labelTextInWindow(c.level)));
        // The mask removes the alpha byte that qRgb sets, leaving only the colour for the
        // comparison.
        EXPECT_EQ(TextFit::inkColour(shot, TextFit::labelTextInWindow(c.caption), qRgb(31, 31, 33)),
                  qRgb(72, 72, 72) & RGB_MASK);
    }
    saveScreenshot(&screen, QStringLiteral("live_view_battery_panel"));
}

TEST_F(LiveViewBars, RecordingLookAndCameraBatteryColour)
{
    HVCameraBottomView bar(QRect(0, 345, 375, 322));
    bar.setRecordingUI();
    EXPECT_EQ(bar.buttonOperation()->normalName(), "shutter_viode_pre");
    EXPECT_EQ(bar.buttonOperation()->pressedName(), "shutter_viode_2");
    EXPECT_EQ(bar.buttonCapture()->normalName(), "zhuapai_nor");
    EXPECT_TRUE(bar.isTimeShown());
    // A time other than zero is put in first; otherwise the reset by stopRecordingUI could not be
    // seen.
    bar.labelTime()->setText("00:01:02");
    bar.stopRecordingUI();
    EXPECT_EQ(bar.labelTime()->text(), "00:00:00");
    EXPECT_FALSE(bar.isTimeShown());

    bar.showCameraBatteryStatus(1);
    EXPECT_TRUE(bar.labelCameraVlaue()->styleSheet().contains("217"));
    bar.showCameraBatteryStatus(7);
    EXPECT_TRUE(bar.label()->styleSheet().contains("217"));
    bar.showCameraBatteryStatus(2);
    EXPECT_TRUE(bar.labelCameraVlaue()->styleSheet().contains("126"));
}

TEST_F(LiveViewBars, GuideIsOneTopmostLayerThatTheFirstTouchRemoves)
{
    Window window;
    window.show();
    HVLeadImgView *guide = HVLeadImgView::shareLeadImgView();
    // Two calls in a row must reuse the one shared layer: the second name replaces the first and
    // the window still holds a single guide.
    guide->addLeadImageViewWithImage("lead_record");
    guide->addLeadImageViewWithImage("lead_photo");
    EXPECT_EQ(HVLeadImgView::shareLeadImgView(), guide);
    EXPECT_EQ(guide->imageName(), "lead_photo");
    EXPECT_TRUE(guide->isShown());
    EXPECT_EQ(window.findChildren<HVLeadImgView *>().size(), 1);
    saveScreenshot(&window, "live_view_guide");
    QTest::mouseClick(guide, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(guide->isShown());

    // A name without a picture shows nothing: no invisible layer takes the first
    // touch; one line in the application's category says which picture is missing.
    {
        LogCapture capture;
        guide->addLeadImageViewWithImage("no_such_picture");
        EXPECT_FALSE(guide->isShown());
        const QStringList lines = capture.warnings("zorvik.app", {QStringLiteral("no_such_picture")});
        EXPECT_EQ(lines.size(), 1);
        // Limits warnings only; lines of other types may come from other categories.
        for (const LogCapture::Line &line : capture.lines())
            EXPECT_TRUE(line.type != QtWarningMsg || line.category.startsWith("zorvik.")) << line.text.toStdString();
    }
    // Under another view it is not taken down.
    guide->addLeadImageViewWithImage("lead_record");
    EXPECT_TRUE(HVLeadImgView::removeIfTopmost());
    guide->addLeadImageViewWithImage("lead_record");
    // Declared after the window, so it is destroyed first and leaves the window's children in
    // time. A parent still holding it would delete an object on the stack.
    QWidget cover(&window);
    cover.show();
    cover.raise();
    EXPECT_FALSE(HVLeadImgView::removeIfTopmost());
    EXPECT_TRUE(guide->isShown());
    guide->hide();
}

TEST_F(LiveViewBars, PopupMenuReportsItsChoiceAndClosesOnAnOutsideTouch)
{
    Window window;
    window.show();
    int chosen = -1;
    int dismissed = 0;
    PopupIconMenu menu({{LiveViewArt::image("photo_nor", QSize(30, 30)), "Single"},
                        {LiveViewArt::image("time_nor", QSize(30, 30)), "Timelapse"}});
    menu.onSelected = [&](int i) { chosen = i; };
    menu.onDismissed = [&] { ++dismissed; };
    menu.showInWindowFromRect(&window, QRect(300, 500, 43, 43));
    EXPECT_TRUE(menu.isOpen());
    // The box opens above the rectangle it was given, whose top edge is at y = 500.
    EXPECT_LT(menu.boxRect().bottom(), 500);
    QTest::mouseClick(menu.itemButton(1), Qt::LeftButton);
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(menu.isOpen());
    menu.showInWindowFromRect(&window, QRect(300, 500, 43, 43));
    // The point (5, 5) belongs to the menu widget but not to its box, so the menu has to cover
    // more than the box to notice touches outside.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(menu.isOpen());
    // One for the choice and one for the outside touch: onDismissed runs on both ways of closing.
    EXPECT_EQ(dismissed, 2);
    // The menu lives on the stack, so it is taken out of the window's children, which a parent
    // deletes along with itself.
    menu.setParent(nullptr);
}
