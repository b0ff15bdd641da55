#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

// Pictures from the web for image views and buttons, through the one picture
// loader (ImageLoader): only http(s), bounded as the bytes arrive, decoded off
// the main thread with a scaled read. The handler runs once, later, on the
// main thread while its context lives: with the picture, or with a null image
// when the address is not http(s) or the fetch or decode fails (a caller's
// placeholder then stays).
namespace WebImage {
void load(const QString &address, QObject *context, std::function<void(const QImage &image)> handler);
} // namespace WebImage
