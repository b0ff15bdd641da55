#include "ImageViewLoader.h"

#include "ImageLoader.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QtMath>

namespace {

// The view's size in device pixels: the picture is decoded no larger.
QSize shownSize(const QWidget *view)
{
    const qreal ratio = view->devicePixelRatioF();
    const QSize size = view->size();
    if (size.isEmpty())
        return QSize();
    return QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio));
}

// Shows the cached picture, or the placeholder until the picture arrives, with
// show(view, picture); the view is forgotten when it goes.
template <typename View>
void showImage(View *view, const QUrl &url, const QPixmap &placeholder,
               void (*show)(View *view, const QPixmap &picture))
{
    if (!view)
        return;
    ImageLoader &loader = ImageLoader::shared();
    loader.cancelAll(view);
    ImageLoader::Options options;
    options.targetSize = shownSize(view);
    const QImage cached = loader.cachedImage(url, options.targetSize);
    if (!cached.isNull()) {
        show(view, QPixmap::fromImage(cached));
        return;
    }
    show(view, placeholder);
    QPointer<View> guard(view);
    loader.load(
        url, view,
        [guard, show](const QImage &image, const QString &) {
            if (guard && !image.isNull())
                show(guard, QPixmap::fromImage(image));
        },
        {}, options);
}

} // namespace

namespace ImageViewLoader {

void setImage(QLabel *label, const QUrl &url, const QPixmap &placeholder)
{
    showImage<QLabel>(label, url, placeholder, [](QLabel *view, const QPixmap &picture) { view->setPixmap(picture); });
}

void setImage(QAbstractButton *button, const QUrl &url, const QPixmap &placeholder)
{
    showImage<QAbstractButton>(button, url, placeholder, [](QAbstractButton *view, const QPixmap &picture) {
        view->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
    });
}

} // namespace ImageViewLoader
