#pragma once

#include <QAbstractButton>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QStyle>
#include <QWidget>
#include <cmath>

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

// Where a label's text puts ink when nothing cuts it off, in the window's
// coordinates (empty when it draws nothing): a copy of the label, with room
// to spare on the sides its alignment lets grow, draws over background, and
// every pixel unlike background is ink. Read from the pixels, so a word whose
// advance is a fraction wider than its frame but whose strokes lie inside
// counts as whole. (A wrapped text only where widening keeps its lines.)
inline QRect labelInkInWindow(const QLabel *label, QRgb background)
{
    constexpr int kRoom = 20;
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    const int left = align & Qt::AlignLeft ? 0 : (align & Qt::AlignRight ? 2 * kRoom : kRoom);
    const int right = align & Qt::AlignRight ? 0 : (align & Qt::AlignLeft ? 2 * kRoom : kRoom);
    const int top = align & Qt::AlignTop ? 0 : (align & Qt::AlignBottom ? 2 * kRoom : kRoom);
    const int bottom = align & Qt::AlignBottom ? 0 : (align & Qt::AlignTop ? 2 * kRoom : kRoom);
    QLabel copy;
    copy.setStyleSheet(label->styleSheet());
    copy.setFont(label->font());
    copy.setPalette(label->palette());
    copy.setAlignment(label->alignment());
    copy.setWordWrap(label->wordWrap());
    copy.setIndent(label->indent());
    copy.setMargin(label->margin());
    copy.setContentsMargins(label->contentsMargins());
    copy.setText(label->text());
    copy.resize(label->width() + left + right, label->height() + top + bottom);
    QImage drawn(copy.size(), QImage::Format_RGB32);
    drawn.fill(background);
    QPainter painter(&drawn);
    copy.render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    painter.end();
    QRect ink;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if ((drawn.pixel(x, y) & RGB_MASK) != (background & RGB_MASK))
                ink |= QRect(x, y, 1, 1);
    return ink.isEmpty() ? QRect() : ink.translated(label->mapTo(label->window(), QPoint(-left, -top)));
}

// Whether every stroke of a label's text lies inside its own frame.
inline bool labelInkFitsFrame(const QLabel *label, QRgb background)
{
    const QRect ink = labelInkInWindow(label, background);
    return !ink.isEmpty() && inWindow(label).contains(ink);
}

// The width a button's title needs, with room for its padding.
inline int buttonTextWidth(const QAbstractButton *button, int padding = 4)
{
    return QFontMetrics(button->font()).horizontalAdvance(button->text()) + padding;
}

// The contrast ratio of two colours (1 to 21), from their relative
// luminance; body text wants 4.5 or more.
inline double contrast(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// How well drawn text stands out: the strongest contrast to background of
// any pixel of shot inside the text's rectangle (its letters' ink).
inline double inkContrast(const QImage &shot, const QRect &text, QRgb background)
{
    double best = 1.0;
    const QRect inside = text & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = qMax(best, contrast(shot.pixel(x, y), background));
    return best;
}

// The colour drawn text is in: the pixel of shot inside the text's rectangle
// that stands out most from background (a stroke's fully covered pixel).
inline QRgb inkColour(const QImage &shot, const QRect &text, QRgb background)
{
    double best = 0.0;
    QRgb ink = background;
    const QRect inside = text & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const double c = contrast(shot.pixel(x, y), background);
            if (c > best) {
                best = c;
                ink = shot.pixel(x, y);
            }
        }
    return ink & RGB_MASK;
}

// The colour a label draws its text in over background, read from what it
// draws: the label rendered four times as large, where its strokes cover
// whole pixels. (At its own size, the thin strokes of small text cover no
// pixel whole, and the strongest pixel is the colour blended with what lies
// beneath, by how thin the face is.)
inline QRgb labelInkColour(QLabel *label, QRgb background)
{
    constexpr int kScale = 4;
    QImage large(label->size() * kScale, QImage::Format_RGB32);
    large.fill(background);
    QPainter painter(&large);
    painter.scale(kScale, kScale);
    label->render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    painter.end();
    return inkColour(large, large.rect(), background);
}

} // namespace TextFit
