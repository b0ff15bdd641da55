/*
 * Checks battery readings taken from a folder laid out like Linux sysfs, the shared monitor that
 * passes on such readings and posts a notification when one changes, and the capture of the volume
 * keys. Both the monitor and the capture work only while switched on, so the tests try them
 * before, during and after. The monitor compares readings when refresh() is called, which lets a
 * fake source drive it step by step.
 */
#include "BatteryMonitor.h"
#include "NotificationCenter.h"
#include "TestEnv.h"
#include "VolumeButtonCapture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
void writeFile(const QString &path, const QByteArray &text)
{
    // The device's folder has to exist first, as opening a file for writing does not create it.
    // The file is closed when f goes out of scope, so the text can be read as soon as this
    // returns.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

TEST(BatteryMonitor, ReadsTheFirstBatteryInSysfs)
{
    const QString root = testHome() + "/power_supply";
    // The mains adapter is a power supply too, so the source has to go by the type and not simply
    // take any folder.
    writeFile(root + "/AC/type", "Mains\n");
    writeFile(root + "/AC/online", "1\n");
    writeFile(root + "/BAT0/type", "Battery\n");
    writeFile(root + "/BAT0/status", "Charging\n");
    writeFile(root + "/BAT0/capacity", "57\n");
    SysfsBatterySource source(root);
    EXPECT_EQ(source.state(), BatterySource::Charging);
    // Capacity is a percentage and level a fraction: 57 becomes 0.57, and the line end after the
    // number does no harm.
    EXPECT_DOUBLE_EQ(source.level(), 0.57);

    struct Case
    {
        const char *status;
        BatterySource::State state;
    };
    for (const Case &c : {Case{"Full", BatterySource::Full}, Case{"Discharging", BatterySource::Unplugged},
                          Case{"Not charging", BatterySource::Unplugged}, Case{"Unknown", BatterySource::Unknown}})
        EXPECT_EQ(SysfsBatterySource::stateFromStatusText(c.status), c.state) << c.status;

    writeFile(root + "/BAT0/capacity", "garbage");
    // The same source object gives the new answer, so the level is read again on each call; text
    // that is no number gives -1.
    EXPECT_DOUBLE_EQ(source.level(), -1.0);
    SysfsBatterySource none(testHome() + "/nothing-here");
    EXPECT_EQ(none.state(), BatterySource::Unknown);
    EXPECT_DOUBLE_EQ(none.level(), -1.0);
}

TEST(BatteryMonitor, ReportsOnlyWhileMonitoringAndPostsChanges)
{
    auto fake = std::make_shared<FakeBatterySource>();
    fake->set(BatterySource::Unplugged, 0.8);
    BatteryMonitor *monitor = BatteryMonitor::shared();
    // The monitor is shared by the whole process, so it is first brought to a known state.
    monitor->setBatteryMonitoringEnabled(false);
    monitor->setSource(fake);
    EXPECT_EQ(monitor->batteryState(), BatterySource::Unknown);
    EXPECT_DOUBLE_EQ(monitor->batteryLevel(), -1.0);

    QStringList posted;
    QObject observer;
    for (const QString &name :
         {BatteryMonitor::stateDidChangeNotification(), BatteryMonitor::levelDidChangeNotification()})
        NotificationCenter::defaultCenter().addObserver(&observer, name,
                                                        [&posted](const Notification &n) { posted << n.name; });
    monitor->setBatteryMonitoringEnabled(true);
    EXPECT_EQ(monitor->batteryState(), BatterySource::Unplugged);
    EXPECT_DOUBLE_EQ(monitor->batteryLevel(), 0.8);
    monitor->refresh();
    // Switching on takes the first reading as the starting point: neither that nor a refresh with
    // equal values posts anything.
    EXPECT_TRUE(posted.isEmpty());
    fake->set(BatterySource::Charging, 0.8);
    monitor->refresh();
    // Only the state moved, while the level stayed at 0.8, so there is one notification and not
    // two.
    EXPECT_EQ(posted, QStringList{BatteryMonitor::stateDidChangeNotification()});
    fake->set(BatterySource::Charging, 0.81);
    monitor->refresh();
    EXPECT_EQ(posted.size(), 2);
    EXPECT_EQ(posted.last(), BatteryMonitor::levelDidChangeNotification());

    monitor->setBatteryMonitoringEnabled(false);
    // State and level both differ now, yet the count stays at 2 because monitoring is off.
    fake->set(BatterySource::Full, 1.0);
    monitor->refresh();
    EXPECT_EQ(posted.size(), 2);
    // Takes the fake out of the shared monitor, which lives on after this test.
    monitor->setSource(nullptr);
}

TEST(VolumeButtonCapture, BothKeysCallTheirHandlersOnlyWhileStealing)
{
    QWidget window;
    window.show();
    int up = 0;
    int down = 0;
    VolumeButtonCapture capture;
    capture.setUpBlock([&] { ++up; });
    capture.setDownBlock([&] { ++down; });
    QTest::keyClick(&window, Qt::Key_VolumeUp);
    EXPECT_EQ(up, 0);
    capture.startStealingVolumeButtonEvents();
    capture.startStealingVolumeButtonEvents(); // twice: still one press per key
    QTest::keyClick(&window, Qt::Key_VolumeUp);
    QTest::keyClick(&window, Qt::Key_VolumeDown);
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_EQ(up, 1);
    EXPECT_EQ(down, 1);
    // A held key repeats nothing.
    QTest::keyPress(&window, Qt::Key_VolumeUp);
    // The final true marks the event as an auto-repeat. Together with the press before it, up goes
    // from 1 to 2 and not to 3.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_VolumeUp, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&window, &repeat);
    QTest::keyRelease(&window, Qt::Key_VolumeUp);
    EXPECT_EQ(up, 2);
    capture.stopStealingVolumeButtonEvents();
    QTest::keyClick(&window, Qt::Key_VolumeDown);
    EXPECT_EQ(down, 1);
}
