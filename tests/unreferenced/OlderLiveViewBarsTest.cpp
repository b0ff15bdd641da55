/*
 * Runs two mode views and a top bar through simulated clicks, then reads back geometry, alpha,
 * picture names and the tags sent to a delegate. A table of functions hides the differences
 * between the two mode views, so one test body drives both, and its steps build on each other: the
 * state left by one tap is the start of the next. The top bar's animation runs on a hand-driven
 * clock, so no test waits in real time. The camera settings sit in a process-wide object, which
 * the test that changes them clears at its end.
 */
#include "Clock.h"
#include "HVHomePlayView.h"
#include "HVManagerCenter.h"
#include "HVNavView.h"
#include "HVPlayView.h"
#include "Localization.h"
#include "OlderCameraArt.h"
#include "OlderCameraButton.h"
#include "TestEnv.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// One object serves all three delegate interfaces, so reports land in a single list in click
// order, and a click that reported twice would show up as an extra tag.
struct Recorder : QObject, HVPlayViewDelegate, HVHomePlayViewDelegate, HVNavViewViewDelegate
{
    QList<int> tags;
    void playViewClickedButtonAtIndex(HVPlayView *, int tag) override { tags << tag; }
    void homePlayViewClickedButtonAtIndex(HVHomePlayView *, int tag) override { tags << tag; }
    void navViewButtonIndex(HVNavView *, int tag) override { tags << tag; }
};

// A delegate that implements none of the operations.
struct Silent : HVPlayViewDelegate, HVHomePlayViewDelegate, HVNavViewViewDelegate
{
};

// A dark stand-in for the screen behind the views, so the pictures read.
std::unique_ptr<QWidget> host(const QSize &size)
{
    auto w = std::make_unique<QWidget>();
    w->resize(size);
    // A palette, not a style sheet: a sheet would pass its background to every view inside.
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, QColor(60, 70, 90));
    w->setPalette(palette);
    // The host is shown before any view is put into it. Qt leaves a child added to a visible
    // parent hidden until it is shown itself, which is why the tests call show on the views as
    // well.
    w->show();
    return w;
}

// The two mode views, driven through what they share.
struct ModeViewCase
{
    const char *name;
    std::function<OlderModeView *(QWidget *parent, Recorder *, Silent *)> make;
    // Expected tags in the order of the list that buttons returns, because the test clicks that
    // list from front to back.
    QList<int> tags;
    int barTag;
    // raise shifts the picture up and fill puts it back over the full area. Each view has its own
    // size numbers for this: 1 and 4 for the older one, 7 and 0 for the home one.
    std::function<void(OlderModeView *)> raise, fill;
    std::function<void(OlderModeView *, int)> select; // by the view's own numbering
    QList<int> numbering;                             // record, quick shot, photograph
    // A number just outside the view's own numbering: 0 where the modes are 1 to 3, and 3 where
    // they are 0 to 2.
    int outOfRange;
    std::function<QList<QPushButton *>(OlderModeView *)> buttons;
    std::function<QWidget *(OlderModeView *)> bar;
};

// The downcasts in a row hold only for the view that the same row's make built; passing a view to
// another row's functions would be undefined behaviour.
QList<ModeViewCase> modeViews()
{
    return {
        {"HVPlayView",
         [](QWidget *parent, Recorder *r, Silent *) {
             // The parent owns the new view and deletes it with the host at the end of the loop
             // pass, so the test keeps a plain pointer.
             auto *v = new HVPlayView(QRect(0, 0, 320, 300), parent);
             v->setDelegate(r);
             return v;
         },
         {2, 3, 4},
         9,
         [](OlderModeView *v) { static_cast<HVPlayView *>(v)->changePlayViewSize(1); },
         [](OlderModeView *v) { static_cast<HVPlayView *>(v)->changePlayViewSize(4); },
         [](OlderModeView *v, int m) { static_cast<HVPlayView *>(v)->setButtonSelect(m); },
         {1, 2, 3},
         0,
         [](OlderModeView *v) {
             auto *p = static_cast<HVPlayView *>(v);
             return QList<QPushButton *>{p->buttonVideo(), p->buttonFast(), p->buttonPhoto()};
         },
         [](OlderModeView *v) { return static_cast<HVPlayView *>(v)->viewVideoStyle(); }},
        {"HVHomePlayView",
         [](QWidget *parent, Recorder *r, Silent *) {
             auto *v = new HVHomePlayView(QRect(0, 0, 320, 300), parent);
             v->setDelegate(r);
             return v;
         },
         {812, 813, 814},
         0,
         [](OlderModeView *v) { static_cast<HVHomePlayView *>(v)->changePlayViewSize(7); },
         [](OlderModeView *v) { static_cast<HVHomePlayView *>(v)->changePlayViewSize(0); },
         [](OlderModeView *v, int m) { static_cast<HVHomePlayView *>(v)->setButtonSelect(unsigned(m)); },
         {0, 1, 2},
         3,
         [](OlderModeView *v) {
             auto *p = static_cast<HVHomePlayView *>(v);
             return QList<QPushButton *>{p->buttonRecord(), p->buttonFast(), p->buttonPhoto()};
         },
         [](OlderModeView *v) { return static_cast<HVHomePlayView *>(v)->viewModeStyle(); }},
    };
}

// Keeps the order of the buttons, so {false, true, false} means that the middle one alone looks
// selected. Comparing the whole list also catches a button that failed to lose its look.
QList<bool> selectedLooks(const QList<QPushButton *> &buttons)
{
    QList<bool> out;
    for (QPushButton *b : buttons)
        out << OlderModeView::hasSelectedLook(b);
    return out;
}

} // namespace

TEST(OlderLiveViewBars, ModeViewsReportTagsSelectModesAndToggleTheBarOnlyOverTheFullPicture)
{
    for (const ModeViewCase &c : modeViews()) {
        SCOPED_TRACE(c.name);
        auto screen = host(QSize(320, 300));
        Recorder recorder;
        Silent silent;
        OlderModeView *view = c.make(screen.get(), &recorder, &silent);
        view->show();
        const QList<QPushButton *> buttons = c.buttons(view);
        QWidget *bar = c.bar(view);
        // The bar takes the lowest 60 of 300 pixels, which leaves 240 above it, the height of the
        // picture. The outer buttons mirror each other: the first starts at 50, and the last ends
        // at 210 + 60 = 270, 50 short of the right edge.
        EXPECT_EQ(bar->geometry(), QRect(0, 240, 320, 60));
        EXPECT_EQ(bar->property("tag").toInt(), c.barTag);
        EXPECT_EQ(buttons[0]->geometry(), QRect(50, 13, 60, 33));
        EXPECT_EQ(buttons[2]->geometry(), QRect(210, 13, 60, 33));
        EXPECT_EQ(selectedLooks(buttons), (QList<bool>{true, false, false}));
        EXPECT_EQ(view->modeBarBackground(), QColor(28, 28, 28));
        EXPECT_EQ(OlderCameraArt::alpha(view->labelTip()), 0.0);

        for (QPushButton *b : buttons)
            QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(recorder.tags, c.tags);
        EXPECT_TRUE(bar->isVisible()) << "a tap on a mode button is not a tap on the view";

        // Over the full picture a tap on the view hides and shows the bar.
        QTest::mouseClick(view->pView(), Qt::LeftButton);
        EXPECT_FALSE(bar->isVisible());
        QTest::mouseClick(view->pView(), Qt::LeftButton);
        EXPECT_TRUE(bar->isVisible());

        c.raise(view);
        // Raising moves the picture without resizing it: the top goes to -31 and the lower edge
        // from 240 to 209.
        EXPECT_EQ(view->pView()->geometry(), QRect(0, -31, 320, 240));
        EXPECT_EQ(view->modeBarBackground(), QColor(28, 28, 28));
        // This tap goes to the view itself instead of the picture. The point (160, 100) lies
        // within the picture in both positions, so the different outcomes come from the raised
        // state and not from where the tap lands.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(160, 100));
        EXPECT_TRUE(bar->isVisible()) << "raised: the tap changes nothing";
        c.fill(view);
        EXPECT_EQ(view->pView()->geometry(), QRect(0, 0, 320, 240));
        EXPECT_EQ(view->modeBarBackground().alpha(), 0) << "only the half-dark layer shows";
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(160, 100));
        EXPECT_FALSE(bar->isVisible());
        // Toggles the bar back, so the rest of the pass runs with it shown.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(160, 100));

        c.select(view, c.numbering[1]);
        EXPECT_EQ(selectedLooks(buttons), (QList<bool>{false, true, false}));
        // The middle mode was selected just before, so an ignored number must leave that look in
        // place rather than clear it or pick another.
        c.select(view, c.outOfRange);
        EXPECT_EQ(selectedLooks(buttons), (QList<bool>{false, true, false}));
        c.select(view, c.numbering[2]);
        EXPECT_EQ(selectedLooks(buttons), (QList<bool>{false, false, true}));

        // A delegate without the operation, then none, hear nothing and nothing breaks.
        recorder.tags.clear();
        // setDelegate belongs to the concrete views and takes a different interface in each, so
        // the type has to be found first. The cast gives null for the home view, which makes the
        // static cast in the other branch valid.
        if (auto *p = qobject_cast<HVPlayView *>(view))
            p->setDelegate(&silent);
        else
            static_cast<HVHomePlayView *>(view)->setDelegate(&silent);
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        EXPECT_TRUE(recorder.tags.isEmpty());
    }
}

TEST(OlderLiveViewBars, ModeViewsShowTipsAndTheHomeViewFollowsTheResolution)
{
    auto screen = host(QSize(320, 600));
    // Views on the stack with a parent must be declared after that parent. Locals are destroyed in
    // reverse order, so the view leaves the host before the host deletes its remaining children.
    HVPlayView play(QRect(0, 0, 320, 300), screen.get());
    play.showTipsName("Timelapse 2s");
    EXPECT_EQ(play.labelTip()->text(), QString("Timelapse 2s"));
    EXPECT_EQ(OlderCameraArt::alpha(play.labelTip()), 1.0);
    play.hideTips();
    EXPECT_EQ(OlderCameraArt::alpha(play.labelTip()), 0.0);

    HVHomePlayView home(QRect(0, 300, 320, 300), screen.get());
    struct Case
    {
        std::optional<QString> resolution;
        bool raised;
    };
    // The expected states alternate, so from the second row on each call has to change the
    // picture: 16:9 raises it, while 4:3 lowers it again. With no settings at all it stays down.
    const Case cases[] = {{std::nullopt, false},
                          {QString("1920x1080 30P 16:9"), true},
                          {QString("1440x1080 48P 4:3"), false},
                          {QString("2304x1296 30P 16:9"), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.resolution.value_or("none").toStdString());
        // The settings go in before the call below, which takes no argument and so has only the
        // shared object to learn the resolution from.
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(
            c.resolution ? std::optional<QVariantMap>(QVariantMap{{"video_resolution", *c.resolution}}) : std::nullopt);
        home.setRecordingPlayViewUI();
        EXPECT_EQ(home.isPictureRaised(), c.raised);
        home.stopRecordingPlayViewUI();
        EXPECT_EQ(home.isPictureRaised(), c.raised) << "stopping changes nothing";
    }
    HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);

    // Pictures: the older view raised with its tip, the home view over the full picture.
    play.show();
    home.show();
    play.changePlayViewSize(2);
    play.setButtonSelect(3);
    play.showTipsName(localized("Precise Quality Conting"));
    home.changePlayViewSize(0u);
    home.setButtonSelect(1u);
    // Plain colours take the place of a camera picture, so its position can be seen in the saved
    // images.
    play.pView()->setStyleSheet("background: rgb(30, 90, 140);");
    home.pView()->setStyleSheet("background: rgb(40, 120, 90);");
    saveScreenshot(&play, "unreferenced_play_view_raised");
    saveScreenshot(&home, "unreferenced_home_play_view_full");
}

TEST(OlderLiveViewBars, TopBarReportsItsButtonsAndShowsOneCameraBatteryElement)
{
    ManualClock clock; // before the bar: its charging animation runs on it
    auto screen = host(QSize(320, 58));
    // Held on the heap so that it can be destroyed while the bar is still alive, which the last
    // click needs.
    auto recorder = std::make_unique<Recorder>();
    HVNavView nav(QRect(0, 0, 320, 58), screen.get());
    nav.show();
    nav.setDelegate(recorder.get());
    // Both buttons are centred in the height of the bar: (58 - 40) / 2 = 9.
    EXPECT_EQ(nav.buttonSetting()->geometry(), QRect(271, 9, 40, 40));
    EXPECT_EQ(nav.buttonBack()->geometry(), QRect(10, 9, 40, 40));
    EXPECT_EQ(nav.buttonSetting()->normalName(), QString("setting_oc_bg"));
    EXPECT_EQ(nav.buttonBack()->pressedName(), QString("back_oc"));
    EXPECT_EQ(nav.labelCameraCharge()->text(), QString("0%"));
    EXPECT_EQ(nav.labelPhoneCharge()->text(), QString());
    QTest::mouseClick(nav.buttonSetting(), Qt::LeftButton);
    QTest::mouseClick(nav.buttonBack(), Qt::LeftButton);
    EXPECT_EQ(recorder->tags, (QList<int>{1009, 1010}));

    // Until told, all three camera elements show; then exactly one.
    auto shown = [&nav] {
        // The order is charge text, battery picture, full-battery picture; the alphas in the table
        // below follow it.
        return QList<double>{OlderCameraArt::alpha(nav.labelCameraCharge()),
                             OlderCameraArt::alpha(nav.imgViewBattery()),
                             OlderCameraArt::alpha(nav.imgViewBatteryFull())};
    };
    EXPECT_EQ(shown(), (QList<double>{1, 1, 1}));
    struct Case
    {
        unsigned status;
        QList<double> alphas;
    };
    // Statuses 1 and 3 share the battery picture, and 99 falls back to the text as 0 does. The
    // statuses run one after another on the same bar, so a row also shows that the previous
    // element was hidden again.
    for (const Case &c :
         {Case{1, {0, 1, 0}}, Case{3, {0, 1, 0}}, Case{2, {0, 0, 1}}, Case{0, {1, 0, 0}}, Case{99, {1, 0, 0}}}) {
        nav.showCameraBatteryStatus(c.status);
        EXPECT_EQ(shown(), c.alphas) << c.status;
    }

    // The charging pictures cycle once a second, four in all.
    QStringList frames{nav.chargingFrameName()};
    // Four steps give five names with the starting one, enough to see the cycle return to its
    // first picture.
    for (int i = 0; i < 4; ++i) {
        clock.advance(HVNavView::kChargeFrameMs);
        frames << nav.chargingFrameName();
    }
    EXPECT_EQ(frames, (QStringList{"battery0.png", "battery1.png", "battery2.png", "battery3.png", "battery0.png"}));

    // A delegate that is gone hears nothing.
    recorder.reset();
    // Nothing is left to record the tag, so the check is simply that the click returns without
    // touching the destroyed delegate.
    QTest::mouseClick(nav.buttonBack(), Qt::LeftButton);

    nav.labelCameraCharge()->setText("85%");
    nav.labelPhoneCharge()->setText("60%");
    nav.showCameraBatteryStatus(0);
    saveScreenshot(&nav, "unreferenced_nav_view_charge");
    nav.showCameraBatteryStatus(1);
    // The loop above left the cycle at battery0.png, so two steps on the image shows battery2.png.
    clock.advance(2 * HVNavView::kChargeFrameMs);
    saveScreenshot(&nav, "unreferenced_nav_view_charging");
}
