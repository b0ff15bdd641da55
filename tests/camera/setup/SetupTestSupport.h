/*
 * Gives the settings-screen tests a fake camera to talk to and a window with a navigation stack to
 * push screens on. One map of values seeds the stored settings and feeds the camera's replies, so
 * a value accepted by message 2 is what a later message 1 or 3 reports. SetUp resets the shared
 * singletons, installs the responders and starts the session last, once the window stands;
 * TearDown takes the window down before it resets the singletons again.
 */
#pragma once

#include "AlertView.h"
#include "CameraSession.h"
#include "FakeCamera.h"
#include "HUD.h"
#include "HVFileDownManager.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "HVSetting.h"
#include "HVSettingClient.h"
#include "HVSettingManager.h"
#include "HVSettingUtil.h"
#include "JNFatherNavigationController.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "NavigationController.h"
#include "TestEnv.h"
#include "ViewControllerHUD.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

inline QByteArray compactJson(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// What a camera of the settings tests reports.
inline QVariantMap settingsCameraValues()
{
    // The Wi-Fi tests lean on wifi_ssid and wifi_password: their Unchanged case types these very
    // values and expects the hint that nothing changed, so both places must be edited together.
    return {
        {"app_status", "idle"},
        {"video_quality", "S.Fine"},
        {"video_stamp", "date"},
        {"video_resolution", "1920x1080 60P 16:9"},
        {"video_standard", "NTSC"},
        {"meter_mode", "center"},
        {"photo_size", "16M (4608x3456 4:3)"},
        {"capture_default_mode", "precise quality"},
        {"system_default_mode", "record"},
        {"photo_stamp", "off"},
        {"preview_status", "on"},
        {"auto_low_light", "on"},
        {"support_auto_low_light", "on"},
        {"loop_record", "off"},
        {"warp_enable", "on"},
        {"start_wifi_while_booted", "on"},
        {"video_output_dev_type", "off"},
        {"buzzer_volume", "high"},
        {"led_mode", "all enable"},
        {"camera_clock", "2016-01-02 03:04:05"},
        {"auto_power_off", "off"},
        {"hw_version", "HW,V21,V22"},
        {"serial_number", "Z47Q0001"},
        {"sw_version", "Z47_1.0.8_20160101"},
        {"buzzer_ring", "off"},
        {"restore_factory_settings", "on"},
        {"sd_card_status", "insert"},
        {"wifi_ssid", "Q47_CAMERA"},
        {"wifi_password", "1234567890"},
    };
}

// A camera session on loopback with the navigation stack of the camera side:
// the square at 0, stand-ins for the connect screen and the live view at 1 and
// 2, so a settings screen pushed next sits at 3 as in the application.
class SetupScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        serve = KDSocketServe::sharedSocketServe();
        serve->reset();
        HVSettingClient::sharedSettingClient()->setSetting(nullptr);
        HVFileDownManager::sharedFileDownManager()->clearFileList();
        cameraValues = settingsCameraValues();
        HVManagerCenter *store = HVManagerCenter::sharedValueManager();
        store->setKdOptions(HVSettingUtil::getLocalOptions());
        store->setMutDicAllSetting(cameraValues);
        HVSettingManager::sharedSettingManager()->setArrSetings(HVSetting::getSettings(cameraValues));

        // Message 1 answers from cameraValues by "type"; message 3 with all of them.
        camera.setResponder(1, [this](const QJsonObject &c) {
            const QString type = c.value("type").toString();
            // A key missing from the map gets a bare refusal, rval -9, with neither type nor
            // param; video_quality, for one, is answered with rval 0 and param S.Fine.
            if (!cameraValues.contains(type))
                return compactJson({{"rval", -9}, {"msg_id", 1}});
            return compactJson(
                {{"rval", 0}, {"msg_id", 1}, {"type", type}, {"param", cameraValues.value(type).toString()}});
        });
        // The answer is an array of one-pair objects, not a single object, in the map's key order:
        // app_status first, then auto_low_light.
        camera.setResponder(3, [this](const QJsonObject &) {
            QJsonArray pairs;
            for (auto it = cameraValues.cbegin(); it != cameraValues.cend(); ++it)
                pairs.append(QJsonObject{{it.key(), it.value().toString()}});
            return compactJson({{"rval", 0}, {"msg_id", 3}, {"param", pairs}});
        });
        // Message 2 writes an accepted value into cameraValues, which the two readers above look
        // up afresh on each request. A key in refusedSets gets its rval back and leaves the map as
        // it was.
        camera.setResponder(2, [this](const QJsonObject &c) {
            const QString type = c.value("type").toString();
            if (refusedSets.contains(type))
                return compactJson({{"rval", refusedSets.value(type)}, {"msg_id", 2}});
            cameraValues.insert(type, c.value("param").toString());
            return compactJson({{"rval", 0}, {"msg_id", 2}, {"type", type}});
        });

        window = std::make_unique<Window>();
        square = new ViewController();
        nav = new JNFatherNavigationController(square);
        window->setRootViewController(nav);
        window->show();
        nav->pushViewController(new ViewController(), false);
        nav->pushViewController(new ViewController(), false);
        ASSERT_TRUE(startCameraSession(camera));
        // What the camera recorded while the session started is dropped, so ids() begins with the
        // test's own traffic.
        camera.clearRecords();
    }

    void TearDown() override
    {
        AlertView::dismissAll();
        window.reset();
        // Objects handed to deleteLater() would otherwise wait for an event loop; they are
        // destroyed here, before the singletons are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        serve->reset();
        HVSettingClient::sharedSettingClient()->setSetting(nullptr);
        HVFileDownManager::sharedFileDownManager()->clearFileList();
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt);
        StatusBar::setHidden(false);
    }

    // The message ids the camera received, in order.
    QList<int> ids() const { return camera.commandIds(); }

    QList<QJsonObject> commandsWithId(int msgId) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &c : camera.commands()) {
            if (c.value("msg_id").toInt() == msgId)
                out.append(c);
        }
        return out;
    }

    // Proves that nothing more was sent: a battery request goes out after
    // everything queued so far and its reply comes back.
    void drainQueue()
    {
        // Counting from the present number lets a test drain more than once: with one 13 already
        // recorded, the wait is for the second. The request stays in the records, hence the 13 in
        // id lists compared after a drain.
        const int before = camera.countOf(13);
        HVSendCommandHandler::getBatteryStatus();
        ASSERT_TRUE(camera.waitForCommand(13, 5000, before + 1));
        // The arrival of 13 says nothing about its reply, so the wait goes on until the queue is
        // empty and continuance() holds.
        ASSERT_TRUE(waitUntil([&] { return serve->continuance() && serve->queue().queue().isEmpty(); }));
    }

    // The progress HUD on the key window (hints are text-only HUDs there too).
    static HUD *keyWindowHud()
    {
        if (!Window::keyWindow())
            return nullptr;
        // A HUD on its way out is still a child of the window, so isHiding() has to rule it out;
        // HUDs nested deeper in a screen do not count.
        for (HUD *hud : Window::keyWindow()->findChildren<HUD *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!hud->isHiding() && hud->mode() == HUD::Indeterminate)
                return hud;
        }
        return nullptr;
    }

    static bool hintShown(const QString &text)
    {
        QWidget *hintWindow = ViewControllerHUD::hintWindow();
        if (!hintWindow)
            return false;
        // Unlike keyWindowHud(), this takes HUDs of any depth and mode, and the text must match
        // exactly.
        for (HUD *hud : hintWindow->findChildren<HUD *>()) {
            if (hud->text() == text && !hud->isHiding())
                return true;
        }
        return false;
    }

    // Presses a button of the open alert with this tag, as the user would.
    bool answerAlert(int tag, int buttonIndex) { return ::answerAlert(window.get(), tag, buttonIndex); }

    KDSocketServe *serve = nullptr;
    FakeCamera camera;
    QVariantMap cameraValues;
    QHash<QString, int> refusedSets; // camera key -> rval of the refusal
    std::unique_ptr<Window> window;
    ViewController *square = nullptr;
    NavigationController *nav = nullptr;
};
