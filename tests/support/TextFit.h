#pragma once

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QStyle>
#include <QWidget>

// Where texts really are on screen, from the widgets' fonts: for the tests
// that nothing is clipped, cut or drawn over something else.
namespace TextFit {

// A widget's rectangle in its window's coordinates.
inline QRect inWindow(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The space a label's text takes, in the window's coordinates (one line, or
// the wrapped lines when the label wraps).
inline QRect labelTextInWindow(const QLabel *label)
{
    const QRect box = label->contentsRect();
    const QFontMetrics metrics(label->font());
    QRect text;
    if (label->wordWrap()) {
        text = metrics.boundingRect(box, int(label->alignment()) | Qt::TextWordWrap, label->text());
    } else {
        const QSize size(metrics.horizontalAdvance(label->text()), metrics.height());
        text = QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, box);
    }
    return text.translated(label->mapTo(label->window(), QPoint(0, 0)));
}

// Whether a label's whole text lies inside its own frame.
inline bool labelFitsFrame(const QLabel *label)
{
    return inWindow(label).contains(labelTextInWindow(label));
}

// Whether a label shows its whole text inside its own frame and its window.
inline bool labelShowsAll(const QLabel *label)
{
    return labelFitsFrame(label) && label->window()->rect().contains(labelTextInWindow(label));
}

// The width a button's title needs, with room for its padding.
inline int buttonTextWidth(const QAbstractButton *button, int padding = 4)
{
    return QFontMetrics(button->font()).horizontalAdvance(button->text()) + padding;
}

} // namespace TextFit
