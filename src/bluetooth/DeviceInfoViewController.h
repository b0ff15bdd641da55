#pragma once

#include "ViewController.h"

class QLabel;
struct Notification;

// The fixed table of the device screen: the device's name and its Device
// Information strings. Goes back to the device list when the device
// disconnects.
class DeviceInfoViewController : public ViewController
{
    Q_OBJECT
public:
    explicit DeviceInfoViewController(QWidget *parent = nullptr);

    QLabel *deviceNameTextLabel = nullptr;
    QLabel *manufacturerNameTextLabel = nullptr;
    QLabel *modelNumberTextLabel = nullptr;
    QLabel *firmwareRevisionTextLabel = nullptr;
    QLabel *softwareRevisionTextLabel = nullptr;

    void didDisconnectFromDevice(const Notification &notification);
};
