#pragma once

#include <QColor>
#include <QString>

// The phone platform's named colours that screens draw with.
namespace PlatformColors {

// Light text: white at 60 % opacity, so that it takes on a tint of whatever
// lies beneath it (on a red page a pale pink, on black a grey).
inline QColor lightText()
{
    return QColor(255, 255, 255, 153);
}

// The same colour as a style sheet writes it.
inline QString lightTextCss()
{
    return QStringLiteral("rgba(255, 255, 255, 153)");
}

// Light grey: an opaque (170, 170, 170), a held button's title.
inline QColor lightGray()
{
    return QColor(170, 170, 170);
}

} // namespace PlatformColors
