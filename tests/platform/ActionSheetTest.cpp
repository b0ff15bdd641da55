#include "ActionSheet.h"
#include "TestEnv.h"
#include "TextFit.h"
#include "Window.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Whether the whole of widget shows on screen: inside the window and inside
// every ancestor that clips it (the sheet's list).
bool wholeOnScreen(const QWidget *widget)
{
    const QRect own = TextFit::inWindow(widget);
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (!TextFit::inWindow(up).contains(own))
            return false;
    }
    return true;
}

QStringList manyTitles(int count)
{
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << QStringLiteral("Choice %1").arg(i + 1);
    return titles;
}

} // namespace

// The title shows above the buttons; a sheet taller than the window keeps
// inside it, its cancel button in reach, and its list follows a drag to the
// last choice, which then takes a tap.
TEST(ActionSheet, ShowsItsTitleAndScrollsChoicesTallerThanTheWindow)
{
    Window window;
    window.show();
    struct Case
    {
        const char *png;
        QString title;
        int choices;
    };
    const QString longTitle = QStringLiteral("Download quality: the camera keeps both the original and a smaller copy");
    for (const Case &c : {Case{"action_sheet_title", longTitle, 2}, Case{"action_sheet_many_choices", {}, 20}}) {
        SCOPED_TRACE(c.png);
        int chosen = -1;
        auto *sheet = new ActionSheet(c.title, QStringLiteral("Cancel"), manyTitles(c.choices),
                                      [&](ActionSheet *, int index) { chosen = index; });
        sheet->showFromView(&window);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.rect().contains(TextFit::inWindow(sheet).topLeft() + sheet->panelRect().topLeft()));
        EXPECT_TRUE(window.rect().contains(sheet->panelRect().translated(TextFit::inWindow(sheet).topLeft())));
        QPushButton *cancel = sheet->buttonAtIndex(sheet->cancelButtonIndex());
        EXPECT_TRUE(wholeOnScreen(cancel));
        if (!c.title.isEmpty()) {
            QLabel *title = sheet->titleLabel();
            ASSERT_NE(title, nullptr);
            EXPECT_TRUE(title->isVisible());
            EXPECT_TRUE(TextFit::labelShowsAll(title));
            EXPECT_TRUE(wholeOnScreen(title));
            EXPECT_LE(TextFit::inWindow(title).bottom(), TextFit::inWindow(sheet->buttonAtIndex(0)).top());
        } else {
            EXPECT_EQ(sheet->titleLabel(), nullptr);
        }
        QPushButton *last = sheet->buttonAtIndex(c.choices - 1);
        if (!wholeOnScreen(last)) {
            // Drag the list up by a finger until the last choice shows whole.
            QWidget *viewport = sheet->list()->viewport();
            for (int step = 0; step < 20 && !wholeOnScreen(last); ++step) {
                const QPoint from(viewport->width() / 2, viewport->height() - 10);
                QTest::mousePress(viewport, Qt::LeftButton, {}, from);
                for (int dy = 20; dy <= 200; dy += 20)
                    QTest::mouseMove(viewport, from - QPoint(0, dy));
                QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(0, 200));
            }
            EXPECT_GT(sheet->list()->verticalScrollBar()->value(), 0);
        }
        ASSERT_TRUE(wholeOnScreen(last));
        saveScreenshot(&window, c.png);
        QTest::mouseClick(last, Qt::LeftButton);
        EXPECT_EQ(chosen, c.choices - 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
