/*
 * Makes a resizable picture from a named image, with caps taken from its size.
 */
#include "ImageExtension.h"

#include "ImageAssets.h"

ResizableImage ImageExtension::resizableImage(const QString &name)
{
    const QPixmap image = ImageAssets::imageNamed(name);
    if (image.isNull())
        return ResizableImage();
    const QSizeF size = image.deviceIndependentSize();
    // A width of 25 gives caps of 12 and leaves 1 to tile.
    const int halfWidth = int(size.width() * 0.5);
    const int halfHeight = int(size.height() * 0.5);
    return ResizableImage(image, QMargins(halfWidth, halfHeight, halfWidth, halfHeight), ResizableImage::Mode::Tile);
}
