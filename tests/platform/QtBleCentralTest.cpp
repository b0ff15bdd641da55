#include "QtBleCentral.h"
#include "BleCentral.h"
#include "BleUuid.h"
#include "TestEnv.h"

#include <QBluetoothLocalDevice>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The Qt Bluetooth backend on a machine without a Bluetooth adapter (the
// tests need no radio), and without the radio's module: either way it
// reports that Bluetooth is unsupported, and a scan does nothing.
TEST(QtBleCentral, WithoutAnAdapterOrItsModuleItSaysUnsupportedAndNeverScans)
{
    if (!QBluetoothLocalDevice::allDevices().isEmpty())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    QTemporaryDir empty;
    for (const bool module : {true, false}) {
        std::unique_ptr<ScopedEnv> modules;
        if (!module)
            modules = std::make_unique<ScopedEnv>("ZORVIK_PLUGIN_DIR", empty.path());
        BleCentral::setFactory({});
        std::unique_ptr<BleCentral> central(BleCentral::create());
        ASSERT_NE(qobject_cast<QtBleCentral *>(central.get()), nullptr);
        QSignalSpy updated(central.get(), &BleCentral::stateUpdated);
        EXPECT_EQ(central->state(), BleCentral::Unknown) << module;
        ASSERT_TRUE(updated.wait(10000)) << module;
        EXPECT_EQ(central->state(), BleCentral::Unsupported) << module;
        central->scanForPeripherals({BleUuid::fromShort(0xFEF5)}, false);
        EXPECT_FALSE(central->isScanning()) << module;
        central->stopScan();
    }
}
