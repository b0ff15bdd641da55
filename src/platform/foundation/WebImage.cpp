#include "WebImage.h"

#include "HttpJsonClient.h"

#include <QCache>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace WebImage {

namespace {
QCache<QString, QImage> &cache()
{
    // About 32 MB of decoded pictures (cost in KB).
    static QCache<QString, QImage> c(32 * 1024);
    return c;
}
} // namespace

QImage cached(const QString &address)
{
    const QImage *image = cache().object(address);
    return image ? *image : QImage();
}

void clearMemoryCache()
{
    cache().clear();
}

void load(const QString &address, QObject *context, std::function<void(const QImage &image)> handler)
{
    const QUrl url(address);
    QPointer<QObject> guard(context);
    // Only web addresses: a server-sent file: or qrc: address never reads local files.
    const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    const QImage hit = web ? cached(address) : QImage();
    if (!web || !hit.isNull()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, hit, handler] {
                if (guard)
                    handler(hit);
            },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(HttpJsonClient::kTimeoutMs);
    QNetworkReply *reply = HttpJsonClient::manager()->get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, guard, address, handler] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!guard)
            return;
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            handler(QImage());
            return;
        }
        const QByteArray bytes = reply->readAll();
        (void)QtConcurrent::run([bytes, guard, address, handler] {
            QImage image;
            image.loadFromData(bytes);
            // Back on the main thread through the application object, which
            // outlives any screen; the guard then tells whether the caller did.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, address, handler, image] {
                    if (!image.isNull())
                        cache().insert(address, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
                    if (guard)
                        handler(image);
                },
                Qt::QueuedConnection);
        });
    });
}

} // namespace WebImage
