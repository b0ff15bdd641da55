#pragma once

#include <QObject>

// A reduced setting client: it only answers the settings list's report that
// the viewfinder runs ("VF_NOTIFICATION") by stopping it (message 260), and
// lets "IDLE_NOTIFICATION" pass. It carries no pending change. One shared
// instance, made on first request; no second one can be made.
class HVHomeClient : public QObject
{
    Q_OBJECT
public:
    static HVHomeClient *sharedHomeClient();

    void idleNotification() {}
    void vfNotification();

private:
    HVHomeClient();
};
