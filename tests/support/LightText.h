#pragma once

#include "TextFit.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStyle>
#include <cstdlib>
#include <gtest/gtest.h>

// The phone's light text colour is white at 60 % opacity: over a colour,
// each channel goes 60 % of the way to 255 (over the guide's red page
// (225, 75, 32), (243, 183, 166)).
namespace LightText {

inline QRgb over(QRgb beneath)
{
    const auto mix = [](int c) { return qRound(c + 0.6 * (255 - c)); };
    return qRgb(mix(qRed(beneath)), mix(qGreen(beneath)), mix(qBlue(beneath)));
}

// Equal up to the rounding of a blend, channel by channel.
inline bool near(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline QString rgbText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Whether a colour drawn over beneath is the light text colour.
inline ::testing::AssertionResult isOver(QRgb drawn, QRgb beneath)
{
    const QRgb want = over(beneath);
    if (near(drawn, want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn " << rgbText(drawn).toStdString() << ", light text over "
                                         << rgbText(beneath).toStdString() << " is " << rgbText(want).toStdString();
}

// Whether the text in shot's rectangle text is drawn in the light text
// colour over beneath: its ink, the pixel that stands out most, is.
inline ::testing::AssertionResult textDrawnOver(const QImage &shot, const QRect &text, QRgb beneath)
{
    return isOver(TextFit::inkColour(shot, text, beneath), beneath);
}

// Where a button's one-line title is drawn (centred), in its window's coordinates.
inline QRect buttonTitleInWindow(const QAbstractButton *button)
{
    const QFontMetrics metrics(button->font());
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                               QSize(metrics.horizontalAdvance(button->text()), metrics.height()),
                               TextFit::inWindow(button));
}

// Whether a held button's title is drawn in the light text colour over what
// lies just left of it.
inline ::testing::AssertionResult heldTitleIsLight(QAbstractButton *button)
{
    if (!button->isDown())
        return ::testing::AssertionFailure() << "the button is not held";
    const QImage shot = button->window()->grab().toImage();
    const QRect title = buttonTitleInWindow(button);
    return textDrawnOver(shot, title, shot.pixel(title.left() - 2, title.center().y()));
}

} // namespace LightText
