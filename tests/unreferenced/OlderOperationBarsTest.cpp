/*
 * Checks the layout, button pictures, labels and option strips of two operation bars by calling
 * their methods, clicking their buttons and reading back what they show. The bars take their texts
 * from the settings and option lists in the process-wide HVManagerCenter, so the fixture fills it
 * before each test and restores it afterwards. A press on an option travels from the bar to the
 * delegate, which calls back into the bar to turn the short text on the button into the camera's
 * own value. Settings have to be in place before the call that builds a strip, since the strip is
 * checked straight after that call.
 */
#include "HVHomeOperationView.h"
#include "HVManagerCenter.h"
#include "HVOperationView.h"
#include "HVSettingUtil.h"
#include "MainScreen.h"
#include "OlderCameraArt.h"
#include "OlderCameraButton.h"
#include "TestEnv.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Answers every option press as a screen would: asks the bar for the camera value.
struct Recorder : QObject, HVOperationViewDelegate, HVHomeOperationViewDelegate
{
    QList<int> tags;
    QStringList results;
    // Grows together with results, one entry per option press, so both lists have to be cleared
    // between cases for the single-entry comparisons to hold.
    QStringList values;
    void operationViewClickedButtonAtIndex(HVOperationView *, int tag) override { tags << tag; }
    void homeOperationViewClickedButtonAtIndex(HVHomeOperationView *, int tag) override { tags << tag; }
    void homeOperationViewResultSelectWithButton(HVHomeOperationView *bar, const QString &result,
                                                 QPushButton *button) override
    {
        results << result;
        // The question is asked while the bar is still handling the click, so the bar must be able
        // to answer from inside its own callback.
        values << bar->selectPhotoPrama(button);
    }
};

std::unique_ptr<QWidget> host(const QSize &size)
{
    auto w = std::make_unique<QWidget>();
    w->resize(size);
    // A palette, not a style sheet: a sheet would pass its background to every view inside.
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, QColor(60, 70, 90));
    w->setPalette(palette);
    w->show();
    return w;
}

QImage lastPhoto()
{
    // Twice the 42 pixel side of the left button that shows it, so the picture has to be fitted to
    // the button. The green band reaches the lower edge, 50 + 34 = 84, and the disc sits above it,
    // which makes the right way up easy to see.
    QImage image(84, 84, QImage::Format_ARGB32);
    image.fill(QColor(70, 130, 180));
    QPainter p(&image);
    p.fillRect(0, 50, 84, 34, QColor(60, 120, 60));
    p.setBrush(QColor(250, 210, 80));
    p.drawEllipse(50, 12, 20, 20);
    return image;
}

class OlderOperationBars : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The option lists hold the camera's values that the strips match against. Without them no
        // option would be marked as chosen and a press would hand over the short text.
        HVManagerCenter::sharedValueManager()->setKdOptions(HVSettingUtil::getLocalOptions());
        // Values are in the camera's long form, such as "2.0 sec" where the strip says "2s". There
        // is no self-timer entry, so that strip is first seen without a stored value.
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(
            QVariantMap{{"video_resolution", "1920x1080 30P 16:9"},
                        {"photo_size", "16M (4608x3456 4:3)"},
                        {"precise_cont_time", "2.0 sec"},
                        {"burst_capture_number", "7 p / 2s"}});
    }
    // Runs even when an assertion ended the test early, so a changed screen size, option list or
    // setting does not reach the next test.
    void TearDown() override
    {
        MainScreen::reset();
        HVManagerCenter::sharedValueManager()->setKdOptions(HVSettingUtil::getLocalOptions());
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
    }
    static QStringList texts(const HVHomeOperationView &bar)
    {
        QStringList out;
        for (QPushButton *b : bar.optionButtons())
            out << b->text();
        return out;
    }
    // Gives a list rather than one text, so that no marked option and two marked options both show
    // up as a mismatch.
    static QStringList chosen(const HVHomeOperationView &bar)
    {
        QStringList out;
        for (QPushButton *b : bar.optionButtons())
            if (HVHomeOperationView::isChosen(b))
                out << b->text();
        return out;
    }
    // Gives null when no button has this text. The callers click the result directly, so the text
    // they press must be one the strip shows at that moment.
    static QPushButton *option(const HVHomeOperationView &bar, const QString &text)
    {
        for (QPushButton *b : bar.optionButtons())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // Joins both pictures as "normal|pressed". Nothing after the bar means that no pressed picture
    // is set, as in "record_bg|".
    static QString faces(const OlderCameraButton *b) { return b->normalName() + "|" + b->pressedName(); }
};

} // namespace

TEST_F(OlderOperationBars, LayoutFollowsTheScreenHeightAndTapsReportTags)
{
    struct Screen
    {
        QSize size;
        // Pixels by which the controls move down. Of the three heights tried, 568 gives 0, while
        // the shorter 480 and the taller 667 both give 25.
        int k;
    };
    for (const Screen &s : {Screen{QSize(320, 480), 25}, Screen{QSize(320, 568), 0}, Screen{QSize(375, 667), 25}}) {
        SCOPED_TRACE(s.size.height());
        // Set before the bars are built, because their geometry is read right after construction
        // with no call to lay them out again. The host stays 208 high; only the reported screen
        // size changes.
        MainScreen::setSize(s.size);
        auto screen = host(QSize(320, 208));
        Recorder recorder;
        HVOperationView older(QRect(0, 0, 320, 208), screen.get());
        HVHomeOperationView later(QRect(0, 0, 320, 208), screen.get());
        older.setDelegate(&recorder);
        later.setDelegate(&recorder);
        const int H = 208;
        // The casts give the braced list one element type; without them the two different pointer
        // types could not be deduced as a single list.
        for (OlderOperationBar *bar :
             {static_cast<OlderOperationBar *>(&older), static_cast<OlderOperationBar *>(&later)}) {
            EXPECT_EQ(bar->verticalShift(), s.k);
            // With a shift of 0 the top is 208 - 173 = 35 and the lower edge meets the bar's edge
            // at 208. With 25 the top is 60 and the lower edge 233, so the lowest 25 pixels fall
            // outside the bar. Across, 63 + 194 = 257 leaves 63 on the right, so it is centred.
            EXPECT_EQ(bar->backgroundView()->geometry(), QRect(63, H - 173 + s.k, 194, 173));
            EXPECT_EQ(bar->innerRingView()->geometry(), QRect(113, H - 124 + s.k, 94, 94));
            EXPECT_EQ(bar->operationButton()->geometry(), QRect(132, H - 104 + s.k, 57, 58));
            // The side buttons mirror each other: the left one starts at 46, and the right one
            // ends at 232 + 42 = 274, also 46 from the edge of 320.
            EXPECT_EQ(bar->leftButton()->geometry(), QRect(46, H - 94 + s.k, 42, 42));
            EXPECT_EQ(bar->buttonCapture()->geometry(), QRect(232, H - 94 + s.k, 42, 42));
            EXPECT_EQ(bar->labelResolution()->geometry(), QRect(0, 0, 320, 30));
            EXPECT_EQ(bar->labelTime()->geometry(), QRect(0, H - 178 + s.k, 320, 30));
            // The option strip and the recording time share one place, so at most one of them
            // should be visible at a time. Both start at alpha 0.
            EXPECT_EQ(bar->viewParamSelect()->geometry(), bar->labelTime()->geometry());
            EXPECT_EQ(bar->labelResolution()->text(), QString("1920x1080 30P 16:9"));
            EXPECT_EQ(OlderCameraArt::alpha(bar->labelTime()), 0.0);
            EXPECT_EQ(OlderCameraArt::alpha(bar->viewParamSelect()), 0.0);
            EXPECT_EQ(faces(bar->operationButton()), QString("record_bg|"));
            EXPECT_EQ(faces(bar->buttonCapture()), QString("zhuapai_dis|zhuapai_dis"));
            // Half of the 42 pixel side, which makes the button a circle.
            EXPECT_EQ(bar->leftButton()->cornerRadius(), 21);
        }
        // Both bars cover the same rectangle of the host, so they are shown one after the other
        // for the clicks.
        older.show();
        QTest::mouseClick(older.buttonRecord(), Qt::LeftButton);
        QTest::mouseClick(older.buttonPhotos(), Qt::LeftButton);
        QTest::mouseClick(older.buttonCapture(), Qt::LeftButton);
        older.hide();
        later.show();
        QTest::mouseClick(later.buttonOperation(), Qt::LeftButton);
        QTest::mouseClick(later.buttonFileManager(), Qt::LeftButton);
        QTest::mouseClick(later.buttonCapture(), Qt::LeftButton);
        // Tags follow the order of the clicks, not of their numbers: the later bar's middle button
        // comes first and reports 816, then its left button reports 815.
        EXPECT_EQ(recorder.tags, (QList<int>{5, 6, 7, 816, 815, 817}));
        EXPECT_EQ(older.labelTime()->property("tag").toInt(), 8);
    }
}

TEST_F(OlderOperationBars, CameraModesSetTheButtonsAndTheLaterBarsLabels)
{
    struct Case
    {
        // The two bars number the same modes differently: the older one counts 1 to 3, the later
        // one 0 to 2, so each row has the later number one below the older.
        int olderMode;
        quint64 laterMode;
        // Pairs in the form that faces returns. "<image>" is the name a button gives when its
        // picture was handed over as an image instead of by name.
        const char *left, *capture, *resolution;
    };
    // The last row returns to the look the bars start with. That shows the earlier modes can be
    // undone, and it is the state the unknown modes further down must leave alone.
    const Case cases[] = {
        {2, 1, "fast_cancel|fast_oc_cancel", "fast_ok|fast_oc_ok", "640x480 4:3 30P"},
        {3, 2, "<image>|", "capture_nor_bg|capture_oc_bg", "16M (4608x3456 4:3)"},
        {1, 0, "<image>|", "zhuapai_dis|zhuapai_dis", "1920x1080 30P 16:9"},
    };
    // No host and no show: names, texts and the stored mode can be read without drawing anything.
    HVOperationView older;
    HVHomeOperationView later;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.capture);
        older.setCameraCurrentTypeAndImage(c.olderMode, lastPhoto());
        later.setCameraCurrentTypeAndImage(c.laterMode, lastPhoto());
        EXPECT_EQ(faces(older.buttonPhotos()), QString(c.left));
        EXPECT_EQ(faces(older.buttonCapture()), QString(c.capture));
        EXPECT_EQ(faces(later.buttonFileManager()), QString(c.left));
        EXPECT_EQ(faces(later.buttonCapture()), QString(c.capture));
        // The later bar takes the text from the video or photo size setting in modes 0 and 2. In
        // mode 1 it shows a fixed text that is in neither setting.
        EXPECT_EQ(later.labelResolution()->text(), QString(c.resolution));
        EXPECT_EQ(older.labelResolution()->text(), QString("1920x1080 30P 16:9")) << "the older bar keeps its text";
        EXPECT_EQ(later.currentMode(), c.laterMode);
    }
    // Unknown modes change no button; the later bar still stores its mode.
    older.setCameraCurrentTypeAndImage(0, QImage());
    // Each number lies just outside its bar's range: 0 is below the older bar's 1 to 3, and 3 is
    // above the later bar's 0 to 2.
    later.setCameraCurrentTypeAndImage(3, QImage());
    EXPECT_EQ(faces(older.buttonCapture()), QString("zhuapai_dis|zhuapai_dis"));
    EXPECT_EQ(faces(later.buttonCapture()), QString("zhuapai_dis|zhuapai_dis"));
    EXPECT_EQ(later.currentMode(), 3u);
}

TEST_F(OlderOperationBars, OptionStripsShowShortTextsAndHandOverTheCamerasValues)
{
    auto screen = host(QSize(320, 208));
    Recorder recorder;
    HVHomeOperationView bar(QRect(0, 0, 320, 208), screen.get());
    bar.setDelegate(&recorder);
    bar.show();

    struct Case
    {
        quint64 photoMode;
        QVariant stored; // the camera setting's value; invalid: none
        QStringList texts;
        // Options marked before the press; after it, the pressed one must be the only one marked.
        QStringList chosen;
        const char *capture;
        const char *press;
        const char *value;
    };
    // In the second row "0.5s" matches a button's text and still marks nothing, because a stored
    // value is compared in the camera's form, "0.5 sec". In the third row nothing is stored for
    // the self-timer, and its first option is marked instead.
    const Case cases[] = {
        {1,
         "2.0 sec",
         {"0.5s", "1s", "2s", "5s", "10s", "30s", "60s"},
         {"2s"},
         "timing_photo|timing_photo_oc",
         "2s",
         "2.0 sec"},
        {1,
         "0.5s",
         {"0.5s", "1s", "2s", "5s", "10s", "30s", "60s"},
         {},
         "timing_photo|timing_photo_oc",
         "60s",
         "60.0 sec"},
        {2, QVariant(), {"3s", "5s", "10s", "15s"}, {"3s"}, "delay_bg|delay_oc_bg", "10s", "10s"},
        {2, "15s", {"3s", "5s", "10s", "15s"}, {"15s"}, "delay_bg|delay_oc_bg", "5s", "5s"},
        {3,
         "7 p / 2s",
         {"3p/s", "5p/s", "7p/s", "7p/2s"},
         {"7p/2s"},
         "continuous_photo|continuous_photo_oc",
         "7p/2s",
         "7 p / 2s"},
    };
    // Indexed by photo mode, which starts at 1 in the table above, so the order must follow the
    // mode numbers.
    const char *keys[] = {"", "precise_cont_time", "precise_selftime", "burst_capture_number"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texts.join(",").toStdString() + " " + c.stored.toString().toStdString());
        // This is a copy of the shared map, so the edits below count only once it is set back.
        QVariantMap settings = HVManagerCenter::sharedValueManager()->mutDicAllSetting().value_or(QVariantMap());
        settings.remove(keys[c.photoMode]);
        if (c.stored.isValid())
            settings.insert(keys[c.photoMode], c.stored);
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(settings);

        bar.currentTakePhotoType(c.photoMode);
        EXPECT_EQ(bar.currentPhotoMode(), c.photoMode);
        EXPECT_EQ(faces(bar.buttonCapture()), QString(c.capture));
        EXPECT_EQ(OlderCameraArt::alpha(bar.viewParamSelect()), 1.0);
        EXPECT_EQ(texts(bar), c.texts);
        EXPECT_EQ(chosen(bar), c.chosen);
        // Whole-number division: four texts get 80 each and the last ends at 240 + 80 = 320, while
        // seven get 45 each and lose the remainder of 5.
        const int w = 320 / int(c.texts.size());
        EXPECT_EQ(bar.optionButtons().constLast()->geometry(), QRect(w * (int(c.texts.size()) - 1), 0, w, 30));
        // Tags run upward from 818 in strip order: the last is 821 with four options and 824 with
        // seven.
        EXPECT_EQ(bar.optionButtons().constLast()->tag(), 818 + int(c.texts.size()) - 1);

        recorder.values.clear();
        // The click reaches the delegate before this call returns, so the recorded value can be
        // checked at once.
        QTest::mouseClick(option(bar, c.press), Qt::LeftButton);
        EXPECT_EQ(recorder.results, QStringList{""});
        EXPECT_EQ(recorder.values, QStringList{c.value});
        EXPECT_EQ(chosen(bar), QStringList{c.press});
        recorder.results.clear();
    }
    // QRect's right() is the last pixel inside, x + width - 1, so one is added to get the real
    // edge. The strip still has the four options of the last row.
    EXPECT_EQ(bar.optionButtons().constLast()->geometry().right() + 1, 320);

    // Seven texts end short of the edge, at 315.
    HVManagerCenter::setValueForKey("2.0 sec", "precise_cont_time");
    bar.currentTakePhotoType(1);
    EXPECT_EQ(bar.optionButtons().constLast()->geometry(), QRect(270, 0, 45, 30));
    EXPECT_EQ(chosen(bar), QStringList{"2s"});
    saveScreenshot(screen.get(), "unreferenced_home_operation_timelapse");

    // Single: no strip. Above 3: only stored.
    bar.currentTakePhotoType(0);
    EXPECT_EQ(OlderCameraArt::alpha(bar.viewParamSelect()), 0.0);
    EXPECT_EQ(faces(bar.buttonCapture()), QString("capture_nor_bg|capture_oc_bg"));
    bar.currentTakePhotoType(4);
    EXPECT_EQ(bar.currentPhotoMode(), 4u);
    // The capture button keeps the look of mode 0 set just before, although the stored mode is now
    // 4.
    EXPECT_EQ(faces(bar.buttonCapture()), QString("capture_nor_bg|capture_oc_bg"));
}

TEST_F(OlderOperationBars, BeforeTheOptionListsAreLoadedTheStripHandsOverWhatItShows)
{
    auto screen = host(QSize(320, 208));
    Recorder recorder;
    HVHomeOperationView bar(QRect(0, 0, 320, 208), screen.get());
    bar.setDelegate(&recorder);
    bar.show();
    HVOptions shortLists;
    // Shorter than the strip, which always offers seven texts here: there is a camera value for
    // "1s" but none for "30s", so the latter hands over its own text.
    shortLists.precise_cont_time = QStringList{"0.5 sec", "1.0 sec"};
    struct Case
    {
        HVOptions options;
        quint64 photoMode;
        const char *press;
        const char *value;
    };
    for (const Case &c : {Case{HVOptions(), 1, "2s", "2s"}, Case{HVOptions(), 3, "7p/2s", "7p/2s"},
                          Case{shortLists, 1, "30s", "30s"}, Case{shortLists, 1, "1s", "1.0 sec"}}) {
        SCOPED_TRACE(c.press);
        HVManagerCenter::sharedValueManager()->setKdOptions(c.options);
        bar.currentTakePhotoType(c.photoMode);
        // The settings still hold "2.0 sec" and "7 p / 2s" from the fixture, but neither is in the
        // lists given here, so no option can be matched to them.
        EXPECT_TRUE(chosen(bar).isEmpty());
        recorder.values.clear();
        QTest::mouseClick(option(bar, c.press), Qt::LeftButton);
        EXPECT_EQ(recorder.values, QStringList{c.value});
    }
    // A button that is not the strip's own: its title.
    HVManagerCenter::sharedValueManager()->setKdOptions(HVOptions());
    // Tag 999 lies far outside the strip's tags, which start at 818, so no option can be looked up
    // from it.
    QPushButton stray("9s");
    stray.setProperty("tag", 999);
    EXPECT_EQ(bar.selectPhotoPrama(&stray), QString("9s"));
}

TEST_F(OlderOperationBars, RecordingCaptureAndPhotoLooks)
{
    auto screen = host(QSize(320, 208));
    HVHomeOperationView bar(QRect(0, 0, 320, 208), screen.get());
    bar.show();

    // The looks are nested: recording is switched on, a capture starts and ends within it, and
    // then recording stops. Each stop must return to the state around it, so ending the capture
    // gives the recording pictures and not the idle ones.
    bar.setRecordingUI();
    EXPECT_EQ(bar.buttonOperation()->normalName(), QString("success_bg"));
    EXPECT_EQ(faces(bar.buttonCapture()), QString("zhuapai_nor|zhuapai_oc"));
    EXPECT_EQ(OlderCameraArt::alpha(bar.labelTime()), 1.0);
    bar.labelTime()->setText("00:01:07");
    saveScreenshot(screen.get(), "unreferenced_home_operation_recording");

    bar.setCaptureUI();
    EXPECT_TRUE(bar.isCapture());
    EXPECT_EQ(bar.buttonCapture()->normalName(), QString("zhuapai_oc"));
    bar.stopCaptureUI();
    EXPECT_FALSE(bar.isCapture());
    EXPECT_EQ(faces(bar.buttonCapture()), QString("zhuapai_nor|zhuapai_oc"));

    bar.stopRecordingUI();
    EXPECT_EQ(bar.buttonOperation()->normalName(), QString("record_bg"));
    EXPECT_EQ(faces(bar.buttonCapture()), QString("zhuapai_dis|zhuapai_dis"));
    // Stopping also resets the text, which was "00:01:07" a moment ago, so the next recording does
    // not open with the old time.
    EXPECT_EQ(bar.labelTime()->text(), QString("00:00:00"));
    EXPECT_EQ(OlderCameraArt::alpha(bar.labelTime()), 0.0);

    struct Case
    {
        quint64 photoMode;
        // While a photo is taken the normal picture is the pressed one of the same pair;
        // afterwards both are back in their places.
        const char *taking, *after;
    };
    for (const Case &c :
         {Case{0, "capture_oc_bg", "capture_nor_bg|capture_oc_bg"},
          Case{1, "timing_photo_oc", "timing_photo|timing_photo_oc"}, Case{2, "delay_oc_bg", "delay_bg|delay_oc_bg"},
          Case{3, "continuous_photo_oc", "continuous_photo|continuous_photo_oc"}}) {
        bar.setTakePhotoUI(c.photoMode);
        EXPECT_EQ(bar.currentPhotoMode(), c.photoMode);
        EXPECT_EQ(bar.buttonCapture()->normalName(), QString(c.taking));
        // Takes no mode, so the pair to restore comes from the mode that setTakePhotoUI stored.
        bar.stopTakePhotoUI();
        EXPECT_EQ(faces(bar.buttonCapture()), QString(c.after));
    }
    // An unknown mode is stored but has no pictures of its own, so the button still shows the pair
    // of mode 3 from the last row, even after the stop.
    bar.setTakePhotoUI(7);
    EXPECT_EQ(bar.currentPhotoMode(), 7u);
    bar.stopTakePhotoUI();
    EXPECT_EQ(faces(bar.buttonCapture()), QString("continuous_photo|continuous_photo_oc"));

    // The older bar in photo mode with the last photo on its left button.
    HVOperationView older(QRect(0, 0, 320, 208), screen.get());
    // The older bar covers the same rectangle, so this one is hidden to keep it out of the saved
    // image.
    bar.hide();
    older.setCameraCurrentTypeAndImage(3, lastPhoto());
    older.show();
    saveScreenshot(screen.get(), "unreferenced_operation_view_photo");
}
