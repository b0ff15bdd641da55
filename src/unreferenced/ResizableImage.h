#pragma once

#include <QMargins>
#include <QPixmap>

class QPainter;

// A picture that grows without stretching its edges: the cap insets keep
// their size, the middle is tiled or stretched to fill.
class ResizableImage
{
public:
    enum class Mode { Tile, Stretch };

    ResizableImage() = default;
    ResizableImage(const QPixmap &image, const QMargins &capInsets, Mode mode);
    // The phone's older form: the caps are the left and top ones given and the
    // rest less one point, so only a middle line or column stretches.
    static ResizableImage stretchable(const QPixmap &image, int leftCapWidth, int topCapHeight);

    bool isNull() const { return m_image.isNull(); }
    QPixmap image() const { return m_image; }
    QMargins capInsets() const { return m_capInsets; }
    Mode resizingMode() const { return m_mode; }

    void draw(QPainter *painter, const QRect &target) const;
    QPixmap toPixmap(const QSize &size) const;

private:
    QPixmap m_image;
    QMargins m_capInsets;
    Mode m_mode = Mode::Tile;
};
