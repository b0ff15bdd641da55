#include "PickerWheel.h"

#include "DragScroller.h"

#include <QApplication>
#include <QMouseEvent>
#include <utility>

PickerWheel::PickerWheel(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    DragScroller::enable(this);
}

void PickerWheel::mousePressEvent(QMouseEvent *event)
{
    // An item view takes its row on the press; a finger that goes on to drag
    // the list has not chosen it.
    m_pressed = event->button() == Qt::LeftButton;
    m_pressAt = event->position();
    event->accept();
}

void PickerWheel::mouseMoveEvent(QMouseEvent *event)
{
    // Nor does a finger moving over the rows choose them.
    event->accept();
}

void PickerWheel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool pressed = std::exchange(m_pressed, false);
    event->accept();
    if (!pressed || event->button() != Qt::LeftButton)
        return;
    // A drag that moved the list ends here with a release far from the row
    // (the finger's own release stays with the drag).
    if ((event->position() - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
        return;
    QListWidgetItem *item = itemAt(event->position().toPoint());
    if (item && item == itemAt(m_pressAt.toPoint()))
        setCurrentItem(item);
}

void PickerWheel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a quick double tap is a press like the first.
    mousePressEvent(event);
}
