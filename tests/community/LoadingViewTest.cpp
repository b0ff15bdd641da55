#include "Clock.h"
#include "JNLoadingView.h"
#include "LightText.h"
#include "TestEnv.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

TEST(LoadingViewTest, OneSharedAngleTurnsTwoDegreesATick)
{
    ManualClock clock;
    JNLoadingView::resetRotationForTesting();
    QWidget parent;
    parent.resize(375, 667);
    auto *view = JNLoadingView::loadingViewCreate();
    view->setParent(&parent);
    EXPECT_EQ(view->size(), QSize(150, 150));
    EXPECT_EQ(view->geometry(), QRect(112, 218, 150, 150)); // centred at (W / 2, H / 2 - 40)
    EXPECT_EQ(view->circle()->geometry(), QRect(46, 23, 58, 58));

    clock.advance(JNLoadingView::kTickMs * 3);
    EXPECT_EQ(JNLoadingView::rotation(), 6);
    clock.advance(JNLoadingView::kTickMs * 177);
    EXPECT_EQ(JNLoadingView::rotation(), 360);
    clock.advance(JNLoadingView::kTickMs);
    EXPECT_EQ(JNLoadingView::rotation(), 1) << "past 360 it starts again at 1";
    clock.advance(JNLoadingView::kTickMs);
    EXPECT_EQ(JNLoadingView::rotation(), 3);

    // Two views share the angle: each tick of either advances it.
    auto *second = new JNLoadingView();
    second->setParent(&parent);
    clock.advance(JNLoadingView::kTickMs);
    EXPECT_EQ(JNLoadingView::rotation(), 7);

    QPointer<JNLoadingView> gone(second);
    second->removeFromSuperview();
    EXPECT_FALSE(second->isTurning());
    clock.advance(JNLoadingView::kTickMs);
    EXPECT_EQ(JNLoadingView::rotation(), 9);
    EXPECT_TRUE(waitUntil([&] { return !gone; }));
    // The caption in the light text colour: white at 60 %, over the page beneath.
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(225, 75, 32));
    parent.setPalette(palette);
    parent.show();
    const QImage shot = parent.grab().toImage();
    const QRect caption = TextFit::labelTextInWindow(view->findChild<QLabel *>("loadingCaption"));
    EXPECT_TRUE(LightText::textDrawnOver(shot, caption, qRgb(225, 75, 32)));
    // With the page beneath: on its own the view's caption is only a tint.
    saveScreenshot(&parent, QStringLiteral("community_loading_view"));
}
