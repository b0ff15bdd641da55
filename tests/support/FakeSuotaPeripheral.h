#pragma once

#include "FakeBlePeripheral.h"

// A peripheral with the SUOTA service 0xFEF5 (memory device, GPIO map, patch
// length, patch data, status) and the Device Information strings, answering
// an update as such a device does: status 0x10 after the memory-device word,
// status 2 after each complete block and after the end of the image when the
// XOR of the whole image is 0 (else 4), a reboot on 0xFD000000.
class FakeSuotaPeripheral : public FakeBlePeripheral
{
    Q_OBJECT
public:
    // The identifiers as a device defines them, written out here on purpose.
    static QUuid service();
    static QUuid memoryDevice();
    static QUuid gpioMap();
    static QUuid patchLength();
    static QUuid patchData();
    static QUuid status();

    // omit: a SUOTA characteristic the device lacks (none when null).
    FakeSuotaPeripheral(const QString &identifier, const QString &name, QObject *parent = nullptr,
                        const QUuid &omit = QUuid());

    void sendStatus(int code);

    // What the device received.
    QList<quint32> memoryDeviceWords; // configuration words (not end or reboot)
    QList<quint32> gpioMaps;
    QList<int> patchLengths;
    QList<int> chunkSizes;
    QByteArray image; // every complete block, in order
    bool endReceived = false;
    bool rebooted = false;

    // Scripting: the status after the memory-device word; no statuses at all.
    int answerToMemoryDevice = 0x10;
    bool silent = false;

protected:
    void handleWrite(const Write &write) override;

private:
    QByteArray m_block;
    int m_patchLength = 0;
};
