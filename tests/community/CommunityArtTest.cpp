// The community screens' drawn pictures.
#include "CommunityArt.h"
#include "FirstFrame.h"
#include "TestEnv.h"

#include <QImage>
#include <QPixmapCache>
#include <QThreadPool>
#include <gtest/gtest.h>

// While the launch waits for its first picture, the placeholders it shows are
// drawn on a worker; the screen takes them, and they are the very pictures it
// would have drawn itself.
TEST(CommunityArtTest, PlaceholdersDrawnAheadAreThoseDrawnOnTheSpot)
{
    const QSize carousel(375, 211);
    QPixmapCache::clear();
    const QImage square = CommunityArt::imageNamed(QStringLiteral("1：1")).toImage();
    const QImage wide = CommunityArt::imageNamed(QStringLiteral("16：1"), carousel).toImage();
    ASSERT_EQ(square.size(), QSize(200, 200));
    ASSERT_EQ(wide.size(), carousel);

    QPixmapCache::clear();
    FirstFrame::hold();
    CommunityArt::drawAhead(QStringLiteral("1：1"));
    CommunityArt::drawAhead(QStringLiteral("16：1"), carousel);
    CommunityArt::drawAhead(QStringLiteral("pxw_play")); // not a placeholder: drawn when asked for
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000)) << "the worker drew them";
    EXPECT_EQ(CommunityArt::imageNamed(QStringLiteral("1：1")).toImage(), square);
    EXPECT_EQ(CommunityArt::imageNamed(QStringLiteral("16：1"), carousel).toImage(), wide);
    FirstFrame::release();
}
