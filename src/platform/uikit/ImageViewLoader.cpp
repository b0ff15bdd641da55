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

} // namespace

namespace ImageViewLoader {

void setImage(QLabel *label, const QUrl &url, const QPixmap &placeholder)
{
    if (!label)
        return;
    ImageLoader &loader = ImageLoader::shared();
    loader.cancelAll(label);
    ImageLoader::Options options;
    options.targetSize = shownSize(label);
    const QImage cached = loader.cachedImage(url, options.targetSize);
    if (!cached.isNull()) {
        label->setPixmap(QPixmap::fromImage(cached));
        return;
    }
    label->setPixmap(placeholder);
    QPointer<QLabel> guard(label);
    loader.load(
        url, label,
        [guard](const QImage &image, const QString &) {
            if (guard && !image.isNull())
                guard->setPixmap(QPixmap::fromImage(image));
        },
        {}, options);
}

void setImage(QAbstractButton *button, const QUrl &url, const QPixmap &placeholder)
{
    if (!button)
        return;
    ImageLoader &loader = ImageLoader::shared();
    loader.cancelAll(button);
    ImageLoader::Options options;
    options.targetSize = shownSize(button);
    const QImage cached = loader.cachedImage(url, options.targetSize);
    if (!cached.isNull()) {
        button->setIcon(QIcon(QPixmap::fromImage(cached)));
        return;
    }
    button->setIcon(placeholder.isNull() ? QIcon() : QIcon(placeholder));
    QPointer<QAbstractButton> guard(button);
    loader.load(
        url, button,
        [guard](const QImage &image, const QString &) {
            if (guard && !image.isNull())
                guard->setIcon(QIcon(QPixmap::fromImage(image)));
        },
        {}, options);
}

} // namespace ImageViewLoader
