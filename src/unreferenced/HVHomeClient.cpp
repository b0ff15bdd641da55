/*
 * Turns the viewfinder notification into a stop command through one shared object, which starts
 * observing when sharedHomeClient is first called.
 */
#include "HVHomeClient.h"

#include "HVSendCommandHandler.h"
#include "HVSettingClient.h"
#include "NotificationCenter.h"

#include <QCoreApplication>

HVHomeClient *HVHomeClient::sharedHomeClient()
{
    // A function-local static is made once, even when two threads ask at once.
    static HVHomeClient *instance = new HVHomeClient();
    return instance;
}

HVHomeClient::HVHomeClient()
{
    // The first request may come from another thread; without this move the object would belong to
    // that thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, SettingNotification::Idle, [this](const Notification &) { idleNotification(); });
    center.addObserver(this, SettingNotification::Viewfinder, [this](const Notification &) { vfNotification(); });
}

void HVHomeClient::vfNotification()
{
    HVSendCommandHandler::stopVF();
}
