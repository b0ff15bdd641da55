#pragma once

#include "BleService.h"
#include "DeviceStorage.h"
#include "FakeBleCentral.h"
#include "FakeSuotaPeripheral.h"
#include "GenericServiceManager.h"
#include "ParamaterStorage.h"
#include "Paths.h"
#include "SUOTAServiceManager.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

// Every Bluetooth test starts with the fake central installed and the tool's
// shared records empty, and leaves them so.
class BluetoothTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeBleCentral::install();
        clearShared();
    }
    void TearDown() override
    {
        clearShared();
        FakeBleCentral::uninstall();
    }
    static void clearShared()
    {
        DeviceStorage::sharedInstance()->setDevices({});
        ParamaterStorage::getInstance()->reset();
        GenericServiceManager::destroyAllInstances();
    }
};

// A connected SUOTA peripheral whose services and characteristics have been
// discovered through a SUOTAServiceManager.
struct SuotaRig
{
    explicit SuotaRig(const QUuid &omit = QUuid())
        : peripheral(std::make_unique<FakeSuotaPeripheral>(QStringLiteral("C0:FF:EE:00:00:01"),
                                                           QStringLiteral("ZV-Tag"), nullptr, omit))
    {
        peripheral->setState(BlePeripheral::Connected);
        manager = SUOTAServiceManager::initWithDeviceAndManager(peripheral.get(), nullptr);
        manager->discoverServices();
        ready = waitUntil([this] {
            const QList<BleService *> services = peripheral->services();
            if (services.size() != 2)
                return false;
            for (BleService *s : services) {
                if (s->characteristics().isEmpty())
                    return false;
            }
            // The four Device Information reads are answered too.
            return peripheral->reads.size() == 4;
        });
    }
    std::unique_ptr<FakeSuotaPeripheral> peripheral;
    std::shared_ptr<SUOTAServiceManager> manager;
    bool ready = false;
};

// A firmware image in the documents folder.
inline QString writeImage(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(Paths::ensure(Paths::documents())).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// n bytes that are not all alike.
inline QByteArray patternBytes(int n, int seed = 7)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.push_back(char((i * 31 + seed + (i * i >> 3)) & 0xff));
    return out;
}
