/*
 * Blends a label's current pixmap into a new one with an animation owned by the label. A dynamic
 * property on the label points to the running animation, which is how run(), stop() and
 * isRunning() find it without any table of their own.
 */
#include "CrossDissolve.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

namespace CrossDissolve {
namespace {
// The running dissolve of a label.
const char *kFadeProperty = "zorvik.dissolve";

QVariantAnimation *fadeOf(QLabel *view)
{
    return view ? view->property(kFadeProperty).value<QVariantAnimation *>() : nullptr;
}
} // namespace

bool isRunning(QLabel *view)
{
    return fadeOf(view) != nullptr;
}

void stop(QLabel *view)
{
    if (QVariantAnimation *fade = fadeOf(view)) {
        // Cleared first because the animation deletes itself once stopped. Stopping before the end
        // emits no finished signal, so the last blended frame stays.
        view->setProperty(kFadeProperty, QVariant());
        fade->stop();
    }
}

void run(QLabel *view, const QPixmap &picture, int ms)
{
    if (!view)
        return;
    stop(view);
    // Taken before the first frame, since each frame overwrites the label's pixmap.
    const QPixmap from = view->pixmap();
    const QSize size = view->size();
    auto *fade = new QVariantAnimation(view);
    fade->setDuration(ms);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    view->setProperty(kFadeProperty, QVariant::fromValue(fade));
    QPointer<QLabel> guard(view);
    QObject::connect(fade, &QVariantAnimation::valueChanged, view, [guard, from, picture, size](const QVariant &v) {
        if (!guard || size.isEmpty())
            return;
        const double t = v.toDouble();
        QPixmap frame(size);
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        // At t = 0.25 the old picture is drawn at 0.75 and the new one at 0.25.
        p.setOpacity(1.0 - t);
        if (!from.isNull())
            p.drawPixmap(frame.rect(), from);
        p.setOpacity(t);
        if (!picture.isNull())
            p.drawPixmap(frame.rect(), picture);
        p.end();
        guard->setPixmap(frame);
    });
    QObject::connect(fade, &QVariantAnimation::finished, view, [guard, picture, fade] {
        if (!guard)
            return;
        // Only the animation still on record may clear the property, so a newer dissolve keeps its
        // entry.
        if (fadeOf(guard) == fade)
            guard->setProperty(kFadeProperty, QVariant());
        if (picture.isNull())
            guard->clear();
        else
            guard->setPixmap(picture);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace CrossDissolve
