/*
 * Builds the widgets and style sheet text that the Bluetooth screens are assembled from. The
 * functions keep no state: each widget is created under the caller's parent, so Qt's parent
 * ownership frees it, and the caller adds it to a layout and connects its signals. Callers may
 * override single settings or append rules to a style sheet afterwards.
 */
#include "BluetoothStyle.h"

#include "DragScroller.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace BluetoothStyle {

// Both rules hang on the id selector, so the name passed here has to be the object name set on the
// screen itself; otherwise neither rule matches.
QString screenStyleSheet(const QString &objectName)
{
    return QStringLiteral("#%1 { background: rgb(239, 239, 244); } #%1 QLabel { color: rgb(30, 30, 30); "
                          "font-size: 15px; }")
        .arg(objectName);
}

QTableWidget *table(const QString &objectName, int columns, QWidget *parent)
{
    auto *t = new QTableWidget(0, columns, parent);
    t->setObjectName(objectName);
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(44);
    // Lets a one-column table fill the width; a caller with more columns can set resize modes per
    // section and turn this off again.
    t->horizontalHeader()->setStretchLastSection(true);
    t->setShowGrid(false);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setFocusPolicy(Qt::NoFocus);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DragScroller::enable(t);
    t->setStyleSheet(QStringLiteral("QTableWidget { background: white; border: none; font-size: 16px; }"
                                    "QTableWidget::item { border-bottom: 1px solid rgb(223, 223, 223); "
                                    "padding-left: 12px; padding-right: 12px; color: rgb(30, 30, 30); }"
                                    "QTableWidget::item:selected { background: rgb(217, 217, 217); }"));
    return t;
}

QPushButton *textButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(44);
    b->setStyleSheet(QStringLiteral("QPushButton { color: rgb(0, 122, 255); background: white; border: none; "
                                    "font-size: 17px; }"
                                    "QPushButton:disabled { color: rgb(170, 170, 170); }"
                                    "QPushButton:pressed { background: rgb(217, 217, 217); }"));
    return b;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    // Upper-cased here, so callers pass ordinary text.
    auto *l = new QLabel(text.toUpper(), parent);
    l->setStyleSheet(QStringLiteral("color: rgb(109, 109, 114); font-size: 13px; padding: 14px 12px 4px 12px;"));
    return l;
}

} // namespace BluetoothStyle
