/*
 * Checks the geometry and drawing of the live picture's area and of the surface inside it. The
 * first three tests need no stream: they set sizes, tip texts and plain-coloured images by hand,
 * then compare geometry, hidden flags or grabbed pixels. The last one plays a local test stream
 * through a player into the area's surface and looks at the area's edges.
 */
#include "EaglUIView.h"
#include "HVCameraPlayView.h"
#include "LivePlayer.h"
#include "RtspTestServer.h"
#include "TestEnv.h"
#include "Window.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {
QImage filled(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    // A QImage made from a size and a format holds uninitialised pixels, so the fill must come
    // before any use.
    image.fill(color);
    return image;
}
} // namespace

TEST(PictureViews, SurfaceKeepsTheFourByThreeShapeAndCentresItInTheSixteenByNineArea)
{
    struct Case
    {
        int screen;
        bool fourByThree;
        int areaHeight;
        int surfaceTop;
        int surfaceHeight;
    };
    // The surface is width * 3 / 4 high in whole numbers, and its top is half the difference to
    // the area: for 375 in 16:9 that is (208 - 281) / 2 = -36, the fraction dropped towards zero.
    const Case cases[] = {
        {320, false, 178, -31, 240}, // 31 points clipped above and below
        {320, true, 240, 0, 240},
        {375, false, 208, -36, 281},
        {375, true, 281, 0, 281},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.screen);
        // As the area's Qt parent, the window deletes it when the iteration ends.
        Window window;
        window.resize(c.screen, 568);
        ASSERT_EQ(HVCameraPlayView::screenWidth(), c.screen);
        // Created 16:9 without the 2-point reduction, then given its layout's size.
        auto &area = *new HVCameraPlayView(QRect(0, 64, c.screen, c.screen * 9 / 16), &window);
        window.show(); // the layout follows the size once the area is on screen
        area.setGeometry(0, 64, c.screen, c.fourByThree ? c.screen * 3 / 4 : c.screen * 9 / 16 - 2);
        EXPECT_EQ(area.height(), c.areaHeight);
        EXPECT_EQ(area.playView()->geometry(), QRect(0, c.surfaceTop, c.screen, c.surfaceHeight));
        // The tip: 320 x 30, centred on the screen, 80 points below the area's top.
        EXPECT_EQ(area.labelTip()->geometry(), QRect(c.screen / 2 - 160, 80, 320, 30));
        EXPECT_EQ(area.buttonTap()->geometry().topLeft(), QPoint(10, c.areaHeight - 52));
        EXPECT_TRUE(area.imgView()->isHidden());
        EXPECT_TRUE(area.buttonTap()->isHidden());
    }
}

TEST(PictureViews, TipShowsHidesAndKeepsItsText)
{
    HVCameraPlayView area(QRect(0, 64, 375, 208));
    EXPECT_FALSE(area.isTipShown());
    EXPECT_EQ(area.labelTip()->text(), QStringLiteral("Timelapse in progress"));
    area.showTipsWithContent(QStringLiteral("Preview is Closed"));
    EXPECT_TRUE(area.isTipShown());
    EXPECT_EQ(area.labelTip()->geometry(), QRect(375 / 2 - 160, 80, 320, 30)) << "whatever its text";
    area.hideTips();
    EXPECT_FALSE(area.isTipShown());
    // Hiding leaves the text alone.
    EXPECT_EQ(area.labelTip()->text(), QStringLiteral("Preview is Closed"));
    area.showTipsWithContent(QStringLiteral("Preview is Closed"));
    EXPECT_TRUE(area.isTipShown());

    area.actionShow();
    // isHidden() reads the view's own flag; isVisible() would stay false here, as the area itself
    // is never shown.
    EXPECT_FALSE(area.imgView()->isHidden());
    area.actionShow();
    EXPECT_TRUE(area.imgView()->isHidden());
}

TEST(PictureViews, SurfaceDrawsTheFrameInShapeAndTheSnapshotOverIt)
{
    EaglUIView view(QRect(0, 0, 400, 300));
    EXPECT_EQ(view.snapshotImgView()->geometry(), QRect(0, 0, 400, 300));
    // Scaled by 2.5 the frame is 400 x 225, which leaves bars of about 37 rows; rows 5 and 294 lie
    // inside them.
    view.setFrame(filled(QSize(160, 90), Qt::red)); // 16:9 in a 4:3 surface: bars above and below
    QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(200, 150), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(200, 5), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(200, 294), QColor(Qt::black));

    view.setSnapshotImage(filled(QSize(40, 30), Qt::green));
    shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(200, 150), QColor(Qt::green));
    // A null image removes the snapshot, and the earlier frame shows again without being set anew.
    view.setSnapshotImage(QImage());
    EXPECT_TRUE(view.snapshotImgView()->pixmap().isNull());
    shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(200, 150), QColor(Qt::red));
}

TEST(PictureViews, LivePictureInTheSixteenByNineArea)
{
    RtspTestServer::Options options;
    options.width = 640;
    options.height = 360;
    options.pattern = QStringLiteral("smpte");
    options.horizontalSpeed = 2;
    RtspTestServer server(options);
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Window window;
    HVCameraPlayView area(QRect(0, 64, Window::kWidth, Window::kWidth * 9 / 16 - 2));
    LivePlayer player;
    player.setDrawable(area.playView());
    player.setMediaUrl(server.url());
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.framesShown() >= 5; }, 15000));
    // The 16:9 picture fills the visible area: no black bar at the top or bottom edge.
    const QImage shot = area.grab().toImage();
    // The surface has bars of its own, but the area clips them: at a width of 375 the surface
    // starts at -36 and its bar is about 35 high, so the picture begins just above the area's top.
    EXPECT_NE(shot.pixelColor(20, 2), QColor(Qt::black));
    EXPECT_NE(shot.pixelColor(20, shot.height() - 3), QColor(Qt::black));
    saveScreenshot(&area, QStringLiteral("live_view_picture_area"));
}
