#pragma once

#include "AlertView.h"
#include "HVPickerView.h"
#include "HVSearchCameraView.h"
#include "HVSetting.h"
#include "HVSettingTableViewCell.h"
#include "HVSettingsTableView.h"
#include "KDBaseViewController.h"

#include <QList>
#include <QPointer>

// The camera's settings list: one row per entry of the settings model, a tap
// action per row type, and every change through the setting client, which
// asks the camera's state first. While on screen this is the session's
// delegate: it turns the state reply into "IDLE_NOTIFICATION" or
// "VF_NOTIFICATION", and stores each set value or reads all settings again.
class HVSettingsViewController : public KDBaseViewController,
                                 public HVSettingsTableViewDataSource,
                                 public HVSettingTableViewCellDelegate,
                                 public HVPickerViewDelegate,
                                 public HVSearchCameraViewDelegate
{
    Q_OBJECT
public:
    static inline const QString kCellIdentifier = QStringLiteral("Cell");
    // A refused all-settings read with this code is asked again, a few times.
    static constexpr int kBusyRval = -21;
    static constexpr int kSettingsRetryLimit = 3;
    static constexpr int kSettingsRetryDelayMs = 500;
    static constexpr const char *kClockFormat = "yyyy-MM-dd HH:mm:ss";

    explicit HVSettingsViewController(QWidget *parent = nullptr);
    ~HVSettingsViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void navigationBackPressed() override;

    // Table.
    int numberOfRowsInTableView(HVSettingsTableView *table) override;
    int heightForRow(HVSettingsTableView *table, int row) override;
    HVSettingTableViewCell *cellForRow(HVSettingsTableView *table, int row) override;
    void didSelectRow(HVSettingsTableView *table, int row) override;
    int findSettingIndexByType(const QString &param) const;

    // Row views.
    void settingTableViewCellSetting(HVSettingTableViewCell *cell, const HVSetting::Ptr &setting) override;
    void showPickViewSetting(HVPickerView *picker, const HVSetting::Ptr &setting) override;
    void searchCameraViewClickedButton(HVSearchCameraView *view, SettingsImageButton *button) override;
    void stopSearchCameraWithView(HVSearchCameraView *view) override;
    void alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex);

    // Camera.
    void socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply) override;
    void socketServeFail(KDSocketServe *serve, const QVariantMap &reply) override;
    void fatherVCNotification(const QVariantMap &event) override;
    void settingVCGetNotification(const QVariantMap &event);
    void restoreFactorySettings();

    void actionBack() override;
    void connctFail() override;

    HVSettingsTableView *tableViewSetting() const { return m_tableViewSetting; }
    QList<HVSetting::Ptr> settings() const { return m_settings; }
    HVPickerView *pickerView() const { return m_pickerView; }
    AlertView *alert() const { return m_alert; }
    AlertView *alertReset() const { return m_alertReset; }
    HVSearchCameraView *searchCameraView() const { return m_searchCameraView; }
    bool isWaitingForReset() const { return m_waitingForReset; }
    // All-settings replies taken but not yet in the rows.
    bool isReadingSettings() const { return m_settingsBeingRead > 0; }

Q_SIGNALS:
    // The firmware row's badge check ended; due says whether the badge shows.
    void firmwareBadgeChecked(bool due);

private:
    void checkFirmwareBadge(HVSettingTableViewCell *cell);
    HVSetting::Ptr rowAt(int index) const;
    void sendSetting(const HVSetting::Ptr &setting);
    void showProgressHud();
    static void hideAllHuds();
    void askAllSettingsAgain();
    void allSettingsArrived(const QVariantMap &reply);
    void factoryResetDone();
    static QString errorText(int rval);

    HVSettingsTableView *m_tableViewSetting = nullptr;
    QList<HVSetting::Ptr> m_settings;
    QPointer<HVPickerView> m_pickerView;
    QPointer<AlertView> m_alert;
    QPointer<AlertView> m_alertReset;
    QPointer<HVSearchCameraView> m_searchCameraView;
    int m_settingsRetries = 0;
    int m_settingsBeingRead = 0;
    // From the reset's queueing until its reply or a dropped link.
    bool m_waitingForReset = false;
};
