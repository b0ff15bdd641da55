#include "QtBleCentral.h"
#include "BleCentral.h"
#include "TestEnv.h"

#include <QBluetoothLocalDevice>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

// The Qt Bluetooth backend on a machine without a Bluetooth adapter (the
// tests need no radio): it reports that, and a scan does nothing.
TEST(QtBleCentral, WithoutAnAdapterItSaysUnsupportedAndNeverScans)
{
    if (!QBluetoothLocalDevice::allDevices().isEmpty())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    BleCentral::setFactory({});
    std::unique_ptr<BleCentral> central(BleCentral::create());
    ASSERT_NE(qobject_cast<QtBleCentral *>(central.get()), nullptr);
    QSignalSpy updated(central.get(), &BleCentral::stateUpdated);
    EXPECT_EQ(central->state(), BleCentral::Unknown);
    ASSERT_TRUE(updated.wait(10000));
    EXPECT_EQ(central->state(), BleCentral::Unsupported);
    central->scanForPeripherals({QBluetoothUuid(quint16(0xFEF5))}, false);
    EXPECT_FALSE(central->isScanning());
    central->stopScan();
}
