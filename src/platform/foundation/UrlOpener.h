#pragma once

#include <QUrl>
#include <functional>

// Hands an address to the system: web pages open in the system browser, files
// in their default application, "mailto:" in the mail program. Tests replace
// the handler and look at the address instead of opening it.
namespace UrlOpener {
using Handler = std::function<bool(const QUrl &url)>;

// True when the system took the address.
bool open(const QUrl &url);
// nullptr: the system's own (QDesktopServices).
void setHandler(Handler handler);
} // namespace UrlOpener
