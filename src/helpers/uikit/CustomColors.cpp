#include "CustomColors.h"

QColor CustomColors::colorWithRedGreenBlue(unsigned red, unsigned green, unsigned blue)
{
    // Components are divided by 255 in single precision, as the colour helper always did.
    return QColor::fromRgbF(float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f, 1.0f);
}
