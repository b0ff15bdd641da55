#pragma once

#include <QColor>
#include <QImage>

// A picture in a circle with a coloured ring.
class RoundBorder
{
public:
    RoundBorder() = delete;

    // A (w + 2b) x (h + 2b) picture at the main screen's scale: a disc of
    // color of radius R (half the smaller side) centred at (R, R), and picture
    // drawn at (b, b) inside the circle of radius R - b. For a picture that is
    // not square the circle sits in the top-left corner; the rest stays clear.
    static QImage circleImageWithNameBorderWidthBorderColor(const QImage &picture, double borderWidth,
                                                            const QColor &color);
};
