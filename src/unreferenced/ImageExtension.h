#pragma once

#include "ResizableImage.h"

#include <QString>

// Resizable pictures from the application's named images.
class ImageExtension
{
public:
    ImageExtension() = delete;

    // The named image with caps of half its height at top and bottom and half
    // its width at left and right, its middle tiled. Null for an unknown name.
    static ResizableImage resizableImage(const QString &name);
};
