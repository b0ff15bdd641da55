#pragma once

class BlePeripheral;

// What a service manager tells the screen that sets itself as its delegate.
class GenericServiceDelegate
{
public:
    virtual ~GenericServiceDelegate() = default;
    // After each signal-strength reading.
    virtual void didUpdateData(BlePeripheral *peripheral) = 0;
    // When the characteristics of a service have been discovered.
    virtual void deviceReady(BlePeripheral *peripheral) = 0;
};
