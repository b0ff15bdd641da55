#include "WebImage.h"

#include "ImageLoader.h"

#include <QUrl>

namespace WebImage {

void load(const QString &address, QObject *context, std::function<void(const QImage &image)> handler)
{
    ImageLoader::Options options;
    // Each call asks again: a picture that failed once may be there now.
    options.retryFailed = true;
    ImageLoader::shared().load(
        QUrl(address), context, [handler](const QImage &image, const QString &) { handler(image); }, {}, options);
}

} // namespace WebImage
