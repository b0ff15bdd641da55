#pragma once

#include <QPointer>
#include <QString>

class QImage;
class QObject;

// What a thumbnail request fills, as the queue sees it: the camera file the
// target shows now, the picture it receives, and the object whose end is its
// end. The image view of the screens implements it; the queue needs no widget.
class ThumbTarget
{
public:
    virtual ~ThumbTarget() = default;

    // The camera path of the file the target shows now ("" before any).
    virtual QString path() const = 0;
    // Shows image when picturePath is the target's current path; false otherwise.
    virtual bool applyImageForPath(const QImage &image, const QString &picturePath) = 0;
    // The object the target goes with (a view: itself); never null.
    virtual QObject *context() = 0;

    // A hold on a target that does not keep it: empty once its context has gone.
    class Weak
    {
    public:
        Weak() = default;
        Weak(ThumbTarget *target) : m_target(target), m_context(target ? target->context() : nullptr) {}
        ThumbTarget *get() const { return m_context ? m_target : nullptr; }

    private:
        ThumbTarget *m_target = nullptr;
        QPointer<QObject> m_context;
    };
};
