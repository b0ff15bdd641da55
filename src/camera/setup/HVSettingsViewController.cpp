// Settings list: building the screen, the table, the taps on rows and the
// changes they send.
#include "HVSettingsViewController.h"

#include "AlertView.h"
#include "CustomColors.h"
#include "HUD.h"
#include "HVManagerCenter.h"
#include "HVSDCardViewController.h"
#include "HVSendCommandHandler.h"
#include "HVSettingClient.h"
#include "HVSettingManager.h"
#include "HVSettingUtil.h"
#include "HVWiFiViewController.h"
#include "HudQuickMessages.h"
#include "JNSettingProperties.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "Routes.h"
#include "SettingSwitch.h"
#include "SettingsArt.h"
#include "VersionCompare.h"
#include "ViewControllerHUD.h"
#include "Window.h"

#include <QDateTime>

HVSettingsViewController::HVSettingsViewController(QWidget *parent) : KDBaseViewController(parent)
{
    setObjectName(QStringLiteral("HVSettingsViewController"));
}

HVSettingsViewController::~HVSettingsViewController()
{
    // The sheet lives on the window, not in this screen.
    delete m_pickerView.data();
}

void HVSettingsViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    StatusBar::setHidden(false, false);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(false, false);

    // Set before the clock is asked for below, so that the reply comes to this screen;
    // socketServeSuccess then writes it into the clock row.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    setTitle(localized("Setting"));
    // Has to come before the clock request, which could otherwise be dropped along with the old
    // queue.
    KDSocketServe::sharedSocketServe()->removeQueue();
    HVSendCommandHandler::getSingleSetting(QStringLiteral("camera_clock"));
    m_settings = HVSettingManager::sharedSettingManager()->arrSetings();

    scrolleView()->setGeometry(0, 0, MainScreen::width(), MainScreen::height());
    m_tableViewSetting = new HVSettingsTableView(scrolleView());
    m_tableViewSetting->setGeometry(0, 0, MainScreen::width(), MainScreen::height() - 64);
    // The reload below asks this object for its rows, so both m_settings and the data source must
    // be in place by then.
    m_tableViewSetting->setDataSource(this);
    m_tableViewSetting->setStyleSheet(QStringLiteral("#tableViewSetting, #tableContent { background: %1; }")
                                          .arg(CustomColors::tableViewColor().name()));
    m_tableViewSetting->reloadData();
}

void HVSettingsViewController::viewWillAppear(bool animated)
{
    KDBaseViewController::viewWillAppear(animated);
    // viewDidLoad runs once, but this runs at each appearance, so replies come here again after a
    // pushed screen is closed.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    StatusBar::setLightContent(true);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(false, false);
}

void HVSettingsViewController::viewWillDisappear(bool animated)
{
    KDBaseViewController::viewWillDisappear(animated);
    // From here on, a RestoreFactory notification no longer makes this screen start waiting for
    // the end of a reset.
    NotificationCenter::defaultCenter().removeObserver(this, SettingNotification::RestoreFactory);
    // A sheet left open would answer for a screen that is no longer in front.
    if (m_pickerView)
        m_pickerView->btnCancelClick();
}

void HVSettingsViewController::navigationBackPressed()
{
    actionBack();
}

void HVSettingsViewController::actionBack()
{
    KDSocketServe::sharedSocketServe()->removeQueue();
    // The HUDs hang on the key window, so they would stay up after this screen has gone.
    hideAllHuds();
    KDBaseViewController::actionBack();
}

// ---- Table ----

int HVSettingsViewController::numberOfRowsInTableView(HVSettingsTableView *)
{
    return int(m_settings.size());
}

int HVSettingsViewController::heightForRow(HVSettingsTableView *, int row)
{
    return HVSettingTableViewCell::heightForCellWithSetting(rowAt(row));
}

// Each cell is created with the same identifier, so any cell let go by the table fits any row. The
// delegate is set once, at creation, and stays with the cell through reuse.
HVSettingTableViewCell *HVSettingsViewController::cellForRow(HVSettingsTableView *table, int row)
{
    HVSettingTableViewCell *cell = table->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = new HVSettingTableViewCell(HVSettingTableViewCell::CellStyleValue1, kCellIdentifier);
        cell->setDelegate(this);
    }
    cell->setSetting(rowAt(row));
    // Done after setSetting, which clears the badge of an earlier row. The answer may come after
    // the cell has been returned, so the row is first drawn without a badge.
    if (cell->setting() && cell->setting()->type == HVSetting::FirmwareVersion)
        checkFirmwareBadge(cell);
    return cell;
}

void HVSettingsViewController::checkFirmwareBadge(HVSettingTableViewCell *cell)
{
    // The store and the defaults are read here; the record hashes its file
    // off the main thread. Only a newer file for this camera counts.
    const auto store = [](const char *name) {
        return HVManagerCenter::getValueWithPrama(QLatin1String(name)).toString();
    };
    const std::optional<JNSettingProperties> record = JNSettingProperties::stored();
    const QString serial = store("serial_number");
    const QString version = HVSettingUtil::getSWVersion(store("sw_version"));
    JNSettingProperties candidate;
    // The three characters after the first one in the serial number must equal the record's
    // hardware code: "XA12345" gives "A12". The length test makes sure all three exist. If any
    // test fails, candidate stays a default record, and the check below still runs on it.
    if (record && serial.size() >= 4 && isVersionSmallerThan(version, record->firmwareCode) &&
        serial.mid(1, 3) == record->hardwareCode)
        candidate = *record;
    // Kept to recognise the row later. Reading all settings again builds new setting objects, so
    // an answer meant for an old one is ignored even if the cell shows the firmware row again;
    // that reload has started a check of its own.
    const HVSetting::Ptr row = cell->setting();
    QPointer<HVSettingTableViewCell> target(cell);
    candidate.verifyDownloadedFile(this, [this, target, row](bool due) {
        // A cell reused for another row meanwhile keeps that row's look.
        if (due && target && target->setting() == row)
            target->showFirmwareBadge();
        Q_EMIT firmwareBadgeChecked(due);
    });
}

// Gives null for an index outside the list, including the -1 that findSettingIndexByType returns
// for no match and that the overlay handlers use for a missing view. Callers test for null instead
// of checking the range.
HVSetting::Ptr HVSettingsViewController::rowAt(int index) const
{
    return index >= 0 && index < m_settings.size() ? m_settings.at(index) : nullptr;
}

// Compares the setting's param, not its type field, and returns the first match or -1.
int HVSettingsViewController::findSettingIndexByType(const QString &param) const
{
    for (int i = 0; i < m_settings.size(); ++i) {
        if (m_settings.at(i)->param == param)
            return i;
    }
    return -1;
}

void HVSettingsViewController::didSelectRow(HVSettingsTableView *table, int row)
{
    const HVSetting::Ptr setting = rowAt(row);
    if (!setting)
        return;
    NavigationController *nav = navigationController();
    switch (setting->type) {
    case HVSetting::Choice: {
        Window *window = Window::keyWindow();
        if (!window)
            return;
        // Only one sheet at a time.
        if (m_pickerView)
            m_pickerView->btnCancelClick();
        // The sheet is a child of the window and covers it, so this screen has to close it itself,
        // in viewWillDisappear or in the destructor.
        auto *picker = new HVPickerView(window->rect(), setting, window);
        picker->setDelegate(this);
        // A value that is not among the options gives -1, which becomes 0, so the sheet opens on
        // the first option.
        picker->setIndex(qMax(0, int(setting->options.indexOf(setting->value))));
        picker->showPicker();
        m_pickerView = picker;
        break;
    }
    case HVSetting::SubScreen:
        if (setting->param == QLatin1String("wifi_setting")) {
            if (nav)
                nav->pushViewController(new HVWiFiViewController(), true);
        } else if (setting->param == QLatin1String("sdcard_setting")) {
            // With the card reported as "remove" the user gets a hint and the card screen is not
            // opened.
            if (HVManagerCenter::getValueWithPrama(QStringLiteral("sd_card_status")).toString() ==
                QLatin1String("remove"))
                ViewControllerHUD::showHint(localized("camera_main_not_exit_SD_card"));
            else if (nav)
                nav->pushViewController(new HVSDCardViewController(), true);
        }
        break;
    case HVSetting::FirmwareVersion: {
        // The row reacts only while it shows its new-firmware badge.
        HVSettingTableViewCell *cell = table->cellForRowAtIndex(row);
        if (cell && cell->accessoryView() && nav) {
            if (ViewController *info = Routes::create(Route::FirmwareInfo))
                nav->pushViewController(info, true);
        }
        break;
    }
    case HVSetting::FindCamera: {
        // Over the part of the swipe view the user sees.
        auto *overlay = new HVSearchCameraView(QRect(0, 0, scrolleView()->width(), height()), scrolleView());
        overlay->setDelegate(this);
        // The tag carries the row number. The overlay's handlers turn it back into a setting
        // through rowAt at the moment of the click, so they work on the current list even if it
        // was read again meanwhile.
        overlay->setTag(row);
        overlay->show();
        overlay->raise();
        m_searchCameraView = overlay;
        break;
    }
    case HVSetting::CameraClock:
    case HVSetting::FactoryReset: {
        const bool reset = setting->type == HVSetting::FactoryReset;
        // The alert belongs to the window and may outlive this screen, so its callback checks that
        // the screen still exists.
        QPointer<HVSettingsViewController> self(this);
        auto *alert = new AlertView(
            QString(), localized(reset ? "Restore Factory Or Not ?" : "Time synchronous camera"), localized("Cancel"),
            {localized("OK")},
            [self](AlertView *a, int index) {
                if (self)
                    self->alertViewClickedButtonAtIndex(a, index);
            },
            window());
        // alertViewClickedButtonAtIndex finds the setting by this row number.
        alert->setTag(row);
        alert->show();
        (reset ? m_alertReset : m_alert) = alert;
        break;
    }
    default:
        break;
    }
}

// ---- Changes ----

void HVSettingsViewController::sendSetting(const HVSetting::Ptr &setting)
{
    setting->notSent = true;
    // The reply handlers ask the client for this same setting to learn which change was answered.
    // The row already holds the new value here; if the camera refuses it, socketServeFail puts the
    // stored one back.
    HVSettingClient::sharedSettingClient()->setSettingCommandWithSetting(setting);
}

void HVSettingsViewController::showProgressHud()
{
    // Covers the whole window, so no second change can start meanwhile.
    HudQuickMessages::showMessageToView(localized("camera_setting_alertlabel"), Window::keyWindow());
}

void HVSettingsViewController::hideAllHuds()
{
    // Progress HUDs can pile up when several changes are sent, so they are taken down one by one
    // until none is left.
    while (HUD::hideHUDForView(Window::keyWindow())) {
    }
}

void HVSettingsViewController::settingTableViewCellSetting(HVSettingTableViewCell *cell, const HVSetting::Ptr &setting)
{
    if (!setting)
        return;
    // Without camera support the switch goes back to off and nothing is sent; the row's value has
    // not been touched yet.
    if (HVManagerCenter::getValueWithPrama(QStringLiteral("support_auto_low_light")).toString() ==
            QLatin1String("off") &&
        setting->param == QLatin1String("auto_low_light")) {
        ViewControllerHUD::showHint(localized("not_support_automatic_low_light"));
        if (cell)
            cell->switchButton()->setOn(false);
        return;
    }
    showProgressHud();
    const bool on = cell && cell->switchButton()->isOn();
    setting->value = on ? QStringLiteral("on") : QStringLiteral("off");
    // This setting uses "tv" where others use "on"; switched off, it sends "off" like the rest.
    if (setting->param == QLatin1String("video_output_dev_type") && on)
        setting->value = QStringLiteral("tv");
    sendSetting(setting);
}

void HVSettingsViewController::showPickViewSetting(HVPickerView *, const HVSetting::Ptr &setting)
{
    if (!setting)
        return;
    // The HUD stays until socketServeSuccess or socketServeFail takes it down. The value goes out
    // as the setting holds it; nothing is changed here.
    showProgressHud();
    sendSetting(setting);
}

void HVSettingsViewController::searchCameraViewClickedButton(HVSearchCameraView *view, SettingsImageButton *button)
{
    const HVSetting::Ptr setting = rowAt(view ? view->tag() : -1);
    if (!setting)
        return;
    // Any value other than "on", an empty one included, counts as off and becomes "on". The button
    // then shows the picture for the opposite action: "sound_end" while the value is "on".
    setting->value = setting->value == QLatin1String("on") ? QStringLiteral("off") : QStringLiteral("on");
    if (button) {
        if (setting->value == QLatin1String("on"))
            button->setImageNames(QStringLiteral("sound_end"), QStringLiteral("sound_end_oc"));
        else
            button->setImageNames(QStringLiteral("sound_begin"), QStringLiteral("sound_begin_oc"));
    }
    sendSetting(setting);
}

void HVSettingsViewController::stopSearchCameraWithView(HVSearchCameraView *view)
{
    const HVSetting::Ptr setting = rowAt(view ? view->tag() : -1);
    if (!setting)
        return;
    if (setting->value == QLatin1String("on"))
        setting->value = QStringLiteral("off");
    // Sent also when it already was "off": the camera stops ringing whatever it thought.
    sendSetting(setting);
}

void HVSettingsViewController::alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex)
{
    // Index 0 is Cancel and 1 is OK. settingVCGetNotification also clicks 0 to close the alert,
    // which therefore sends nothing.
    if (!alert || buttonIndex != 1)
        return;
    const HVSetting::Ptr setting = rowAt(alert->tag());
    if (!setting)
        return;
    if (setting->param == QLatin1String("restore_factory_settings")) {
        // Removing first leaves one observer even if the reset is confirmed twice. It is added
        // before sendSetting so that a notification posted during the sending is not missed;
        // restoreFactorySettings then begins the wait for the camera's reply or a dropped link.
        NotificationCenter::defaultCenter().removeObserver(this, SettingNotification::RestoreFactory);
        NotificationCenter::defaultCenter().addObserver(this, SettingNotification::RestoreFactory,
                                                        [this](const Notification &) { restoreFactorySettings(); });
    } else {
        // The phone's local time at the moment of the click on OK, not when the alert opened. The
        // clock is in 24-hour form, so a quarter past two in the afternoon ends in 14:15:00.
        setting->value = QDateTime::currentDateTime().toString(QLatin1String(kClockFormat));
    }
    sendSetting(setting);
}
