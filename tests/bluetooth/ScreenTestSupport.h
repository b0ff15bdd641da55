/*
 * Helpers that let screen tests act as a user: they click widgets, table rows and alert buttons,
 * and read what is shown. Stack supplies the window and the navigation the screens live in.
 */
#pragma once

#include "AlertView.h"
#include "BluetoothSegues.h"
#include "BluetoothTestSupport.h"
#include "NavigationController.h"
#include "Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// Taps as a user does: on the widget found by its object name.
inline void tap(QWidget *widget)
{
    // Leaves only this helper; the calling test runs on with the failure recorded.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
}

inline void tapRow(QTableWidget *table, int row)
{
    ASSERT_NE(table, nullptr);
    // The rectangle is in viewport coordinates, so the click goes to the viewport and not the
    // table.
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

inline QStringList rowTexts(QTableWidget *table, int column = 0)
{
    QStringList out;
    // A cell without an item yields an empty string, keeping list index and row equal.
    for (int row = 0; row < table->rowCount(); ++row)
        out << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return out;
}

// The open alert with the tag.
inline AlertView *alertBox(int tag)
{
    return AlertView::visibleAlertWithTag(tag);
}

inline void tapAlertButton(int tag, int index)
{
    AlertView *alert = alertBox(tag);
    ASSERT_NE(alert, nullptr);
    tap(alert->buttonAtIndex(index));
}

// A window with a navigation stack over a root screen.
struct Stack
{
    explicit Stack(ViewController *root) : nav(new NavigationController(root))
    {
        window.setRootViewController(nav);
        window.show();
    }
    // Alerts still open would otherwise be found by the next test.
    ~Stack() { AlertView::dismissAll(); }
    template <typename T> T *top() const { return qobject_cast<T *>(nav->topViewController()); }
    void back() { tap(nav->navigationBar()->backButton()); }

    Window window;
    NavigationController *nav;
};
