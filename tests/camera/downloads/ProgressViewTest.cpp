#include "HVProgressView.h"
#include "QXProgressView.h"
#include "TestEnv.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

const QColor kTrack(27, 26, 26);
const QColor kFill(206, 67, 49);

QImage grabOf(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

// Fill and track by pixel along the bar's middle line, away from the rounded ends.
TEST(ProgressViewTest, TwoColourBarFillsByFraction)
{
    QWidget host;
    host.resize(300, 60);
    auto *bar = new QXProgressView(QRect(10, 10, 200, 20), &host);
    bar->setNoColor(kTrack);
    bar->setPrsColor(kFill);
    bar->setBorderWidth(0);

    struct Case
    {
        double fraction;
        int fillUpTo; // pixels of fill from the left
    };
    for (const Case c : {Case{0.0, 0}, Case{0.5, 100}, Case{1.0, 200}}) {
        SCOPED_TRACE(c.fraction);
        bar->setProgress(c.fraction);
        const QImage img = grabOf(bar);
        for (int x = 12; x < 188; x += 8) {
            const QColor expected = x < c.fillUpTo - 2 ? kFill : x > c.fillUpTo + 2 ? kTrack : QColor();
            if (expected.isValid()) {
                EXPECT_TRUE(near(img.pixelColor(x, 10), expected)) << x;
            }
        }
    }
    // A new frame shows the fill over the whole bar until the next progress.
    bar->setProgress(0.25);
    bar->setFrame(QRect(10, 10, 260, 30));
    QImage img = grabOf(bar);
    EXPECT_EQ(img.width(), 260);
    EXPECT_TRUE(near(img.pixelColor(200, 15), kFill));
    bar->setProgress(0.25);
    img = grabOf(bar);
    EXPECT_TRUE(near(img.pixelColor(40, 15), kFill));
    EXPECT_TRUE(near(img.pixelColor(200, 15), kTrack));
    saveScreenshot(bar, QStringLiteral("qxprogress_resized"));
}

// The centred text reads in the track colour over the fill and in the fill
// colour over the track.
TEST(ProgressViewTest, TextChangesColourAtTheFillEdge)
{
    auto *bar = new QXProgressView(QRect(0, 0, 200, 40));
    bar->setNoColor(kTrack);
    bar->setPrsColor(kFill);
    bar->setBorderWidth(0);
    QFont font;
    font.setPixelSize(30);
    font.setBold(true);
    bar->setTextFont(font);
    bar->setText(QStringLiteral("MMMMMMMM"));
    bar->setProgress(0.5);
    const QImage img = grabOf(bar);
    saveScreenshot(bar, QStringLiteral("qxprogress_text"));
    int textOnFill = 0, textOnTrack = 0;
    for (int y = 5; y < 35; ++y) {
        for (int x = 5; x < 195; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (x < 95 && near(c, kTrack))
                ++textOnFill; // track-coloured glyphs inside the fill
            if (x > 105 && near(c, kFill))
                ++textOnTrack; // fill-coloured glyphs over the track
        }
    }
    EXPECT_GT(textOnFill, 30);
    EXPECT_GT(textOnTrack, 30);
    delete bar;
}

TEST(ProgressViewTest, StorageBarShowsFreePartFromTheRight)
{
    HVProgressView bar(QRect(0, 0, 320, 20), QStringLiteral("64 GB"), QStringLiteral("16 GB"), 0.25);
    EXPECT_EQ(bar.progressView()->geometry(), QRect(240, 0, 80, 20));
    EXPECT_EQ(bar.destatileLabel()->text(), QStringLiteral("Free 16 GB / Total 64 GB"));
    QImage img = grabOf(&bar);
    EXPECT_TRUE(near(img.pixelColor(2, 1), QColor(208, 66, 42)));
    EXPECT_TRUE(near(img.pixelColor(318, 1), QColor(42, 42, 44)));
    saveScreenshot(&bar, QStringLiteral("storage_bar"));

    bar.setProgressDestatileTotalDestatileFree(0.0, QStringLiteral("64 GB"), QStringLiteral("Zero KB"));
    EXPECT_EQ(bar.progressView()->width(), 0);
    EXPECT_EQ(bar.destatileLabel()->text(), QStringLiteral("Free Zero KB / Total 64 GB"));
    bar.setProgressDestatileTotalDestatileFree(1.0, QStringLiteral("1 GB"), QStringLiteral("1 GB"));
    EXPECT_EQ(bar.progressView()->geometry(), QRect(0, 0, 320, 20));
    // 0 free of 0 total (an unreadable disk) is a full phone, not a crash.
    bar.setProgressDestatileTotalDestatileFree(0.0 / 0.0, QStringLiteral("Zero KB"), QStringLiteral("Zero KB"));
    EXPECT_EQ(bar.progressView()->width(), 0);
}

} // namespace

// The border lies over the fills: a white track on a white card still shows
// its edge, the way the delete panel's bar needs it.
TEST(ProgressViewTest, TheBorderShowsOverAWhiteTrack)
{
    QWidget card;
    card.setStyleSheet(QStringLiteral("background: white;"));
    card.resize(300, 40);
    auto *bar = new QXProgressView(QRect(10, 15, 280, 10), &card);
    bar->setNoColor(Qt::white);
    bar->setPrsColor(kFill);
    bar->setBorderColor(QColor(197, 197, 197));
    bar->setBorderWidth(1);
    bar->setProgress(0.3);
    const QImage img = grabOf(&card);
    // Along the empty part's top and bottom edges.
    for (int x : {150, 200, 250}) {
        EXPECT_LT(qGray(img.pixel(x, 15)), 235) << x;
        EXPECT_LT(qGray(img.pixel(x, 24)), 235) << x;
        EXPECT_GT(qGray(img.pixel(x, 20)), 250) << "the track itself stays white at " << x;
    }
}
