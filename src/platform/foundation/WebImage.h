#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

// Pictures from the web for image views and buttons: fetched over HTTP(S),
// decoded off the main thread and kept in a memory cache by address. The
// handler runs once, later, on the main thread while its context lives: with
// the picture, or with a null image when the address is not http(s) or the
// fetch or decode fails (a caller's placeholder then stays).
namespace WebImage {
void load(const QString &address, QObject *context, std::function<void(const QImage &image)> handler);
// A cached picture, or a null image.
QImage cached(const QString &address);
void clearMemoryCache();
} // namespace WebImage
