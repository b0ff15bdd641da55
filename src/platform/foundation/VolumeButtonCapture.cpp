/*
 * Catches volume keys with an event filter on the application object, which sees an event before
 * its receiver does. m_stealing records whether the filter is installed, so repeated starts or
 * stops change nothing.
 */
#include "VolumeButtonCapture.h"

#include <QCoreApplication>
#include <QKeyEvent>

VolumeButtonCapture::VolumeButtonCapture(QObject *parent) : QObject(parent) {}

VolumeButtonCapture::~VolumeButtonCapture()
{
    stopStealingVolumeButtonEvents();
}

void VolumeButtonCapture::startStealingVolumeButtonEvents()
{
    if (m_stealing || !QCoreApplication::instance())
        return;
    m_stealing = true;
    QCoreApplication::instance()->installEventFilter(this);
}

void VolumeButtonCapture::stopStealingVolumeButtonEvents()
{
    if (!m_stealing)
        return;
    m_stealing = false;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool VolumeButtonCapture::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_VolumeUp && key->key() != Qt::Key_VolumeDown)
        return QObject::eventFilter(watched, event);
    // The first object the press reaches consumes it, so it is handled once.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
        // A copy, so the function stays alive if it replaces its own block while running. No
        // member is touched after the call.
        const Handler handler = key->key() == Qt::Key_VolumeUp ? m_up : m_down;
        key->setAccepted(true);
        if (handler)
            handler();
    }
    // Releases and auto-repeats end here too: swallowed without calling a handler.
    return true;
}
