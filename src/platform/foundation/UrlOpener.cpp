/*
 * Passes a valid, non-empty address to the installed handler, or to QDesktopServices without one,
 * and returns its answer.
 */
#include "UrlOpener.h"

#include <QDesktopServices>

namespace UrlOpener {
namespace {
Handler &handler()
{
    static Handler h;
    return h;
}
} // namespace

bool open(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    if (const Handler &h = handler())
        return h(url);
    return QDesktopServices::openUrl(url);
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}
} // namespace UrlOpener
