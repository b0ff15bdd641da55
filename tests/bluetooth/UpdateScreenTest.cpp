/*
 * Tests the update screen as the user meets it, over the same fake device as the procedure's own
 * tests. openUpdate() fills the shared storage and performs the segue; the update then runs by
 * itself, with no call to start it. The tests steer it through the device's script and the manual
 * clock, and judge it by alerts, labels and recorded writes.
 */
#include "BluetoothNames.h"
#include "Clock.h"
#include "NotificationCenter.h"
#include "SUOTAStatusMessages.h"
#include "SUOTAViewController.h"
#include "ScreenTestSupport.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {
class UpdateScreenTest : public BluetoothTest
{
};

// The update screen over a plain root, for the rig's device and an image.
SUOTAViewController *openUpdate(Stack &stack, SuotaRig &rig, const QByteArray &image, quint16 blockSize = 240)
{
    // The storage is a single shared instance, so device, manager and file are set anew on every
    // call, before the segue creates the screen that depends on them.
    ParamaterStorage *storage = ParamaterStorage::getInstance();
    storage->setDevice(rig.peripheral.get());
    storage->setManager(rig.manager);
    storage->setFile_url(QUrl::fromLocalFile(writeImage("image.bin", image)));
    return qobject_cast<SUOTAViewController *>(BluetoothSegues::perform(
        stack.nav->viewControllers().first(), BluetoothSegues::ShowUpdate, [blockSize](ViewController *destination) {
            // Memory type and block size go straight to the new screen through the segue's
            // callback, not through the storage.
            auto *update = qobject_cast<SUOTAViewController *>(destination);
            update->setMemoryType(0x13);
            update->setBlockSize(blockSize);
        }));
}
} // namespace

TEST_F(UpdateScreenTest, LeavingMidUpdateStopsEverything)
{
    ManualClock clock;
    SuotaRig rig;
    ASSERT_TRUE(rig.ready);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Both kinds of observer are summed, as only the return to the starting count matters.
    const int observers = center.observerCount(BluetoothNotification::DidReceiveValue) +
                          center.observerCount(BluetoothNotification::DidSendValue);
    Stack stack(new ViewController());
    SUOTAViewController *update = openUpdate(stack, rig, patternBytes(5000));
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(waitUntil([&] { return rig.peripheral->image.size() >= 960; }));
    // From here the device no longer answers, so the update stays in a wait with its time-out
    // armed until the screen is left.
    rig.peripheral->silent = true;
    EXPECT_TRUE(update->isAutoscrolling());
    EXPECT_TRUE(update->procedure()->isTimeoutPending());
    const QString percent = update->findChild<QLabel *>("progressTextLabel")->text();
    EXPECT_NE(percent, "0%");
    saveScreenshot(&stack.window, "bluetooth-update-running");

    // Tells when the screen is deleted. That happens some time after back(), so the checks that
    // use the screen or its procedure have to come before the wait for it.
    QPointer<SUOTAViewController> guard(update);
    SUOTAProcedure *procedure = update->procedure();
    stack.back();
    EXPECT_FALSE(update->isAutoscrolling());
    EXPECT_FALSE(procedure->isTimeoutPending());
    EXPECT_EQ(center.observerCount(BluetoothNotification::DidReceiveValue) +
                  center.observerCount(BluetoothNotification::DidSendValue),
              observers);
    EXPECT_FALSE(rig.peripheral->isNotifying(FakeSuotaPeripheral::status()));
    const int writes = int(rig.peripheral->writes.size());
    // A time-out that survived the screen would fire now and open an alert with tag 0.
    clock.advance(SUOTAProcedure::kStepTimeoutMs * 2);
    EXPECT_EQ(rig.peripheral->writes.size(), writes);
    EXPECT_EQ(alertBox(0), nullptr); // no time-out alert for a screen that is gone
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
}

TEST_F(UpdateScreenTest, ErrorsShowTheErrorAlertAndNoLeavesTheDeviceAsItIs)
{
    ManualClock clock;
    struct Case
    {
        const char *name;
        std::function<void(FakeSuotaPeripheral &)> script;
        QString message;
    };
    const QList<Case> cases{
        {"wrong status", [](FakeSuotaPeripheral &p) { p.answerToMemoryDevice = 0x11; }, "Invalid image bank"},
        // Where 0x10 is awaited, status 2 shows the text of code 2.
        {"status 2 where 0x10 is awaited", [](FakeSuotaPeripheral &p) { p.answerToMemoryDevice = 2; },
         "SPOTA process completed successfully."},
        {"write refused",
         [](FakeSuotaPeripheral &p) { p.writeErrors.insert(FakeSuotaPeripheral::patchLength(), "Not permitted"); },
         "Writing to the device failed: Not permitted"},
        {"silence", [](FakeSuotaPeripheral &p) { p.silent = true; }, "The device did not answer within 30 seconds."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SuotaRig rig;
        ASSERT_TRUE(rig.ready);
        c.script(*rig.peripheral);
        Stack stack(new ViewController());
        SUOTAViewController *update = openUpdate(stack, rig, patternBytes(600));
        ASSERT_NE(update, nullptr);
        settleEvents();
        // Only the silent device needs the time to pass. The others have already failed by
        // themselves, which the message check confirms: a time-out would show its own text.
        clock.advance(SUOTAProcedure::kStepTimeoutMs);
        ASSERT_TRUE(waitUntil([] { return alertBox(0) != nullptr; }));
        EXPECT_EQ(alertBox(0)->title(), "Error");
        EXPECT_EQ(alertBox(0)->message(), c.message);
        EXPECT_FALSE(update->isAutoscrolling());
        EXPECT_TRUE(update->findChild<QPlainTextEdit *>("textView")->toPlainText().endsWith(c.message));
        if (QString(c.name) == "wrong status") {
            saveScreenshot(&stack.window, "bluetooth-update-error");
            alertBox(0)->box()->grab().save(testOutputDir() + "/bluetooth-update-error-alert.png");
        }
        // Closing the error alert must not leave the screen, so the user can still read the log.
        tapAlertButton(0, 0);
        EXPECT_EQ(stack.top<SUOTAViewController>(), update);
    }

    // "No" to the reboot question: nothing is written, the screen stays, the log stops scrolling.
    SuotaRig rig;
    ASSERT_TRUE(rig.ready);
    Stack stack(new ViewController());
    SUOTAViewController *update = openUpdate(stack, rig, patternBytes(100));
    // The question has its own tag, which keeps it apart from the error alert with tag 0.
    ASSERT_TRUE(waitUntil([] { return alertBox(SUOTAViewController::kRebootAlertTag) != nullptr; }));
    const int writes = int(rig.peripheral->writes.size());
    tapAlertButton(SUOTAViewController::kRebootAlertTag, 0);
    settleEvents();
    // A reboot would add one more word, so an equal count shows that the device was left alone.
    EXPECT_EQ(rig.peripheral->writes.size(), writes);
    EXPECT_FALSE(rig.peripheral->rebooted);
    EXPECT_EQ(stack.top<SUOTAViewController>(), update);
    EXPECT_FALSE(update->isAutoscrolling());
    EXPECT_EQ(update->findChild<QLabel *>("progressTextLabel")->text(), "100%");
}
