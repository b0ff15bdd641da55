#pragma once

#include "BluetoothManager.h"
#include "ViewController.h"

#include <QPointer>

class ClockTimer;
class QLabel;
class QPushButton;
class QTableWidget;
struct Notification;

// The tool's first screen: scans 10 s for SUOTA peripherals (the refresh
// button scans again), lists the registry's devices and connects to the one
// tapped; once connected, the device screen follows. Says so when Bluetooth
// is off or missing instead of waiting silently.
class DeviceTableViewController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int kScanMs = 10000;

    explicit DeviceTableViewController(QWidget *parent = nullptr);
    ~DeviceTableViewController() override;

    BluetoothManager *manager() const { return m_manager; }
    QPushButton *refreshButton() const { return m_refreshButton; }

    void viewDidLoad() override;

    void onRefresh();
    void didUpdateDeviceList(const Notification &notification);
    void didConnectToDevice(const Notification &notification);
    void didSelectRow(int row);

private:
    void updateStateText();

    QPointer<BluetoothManager> m_manager;
    QPushButton *m_refreshButton = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_stateLabel = nullptr;
    ClockTimer *m_scanEnd = nullptr;
    QString m_connectingTo;
};
