#pragma once

#include "JNSettingProperties.h"
#include "KDBaseViewController.h"

#include <QPointer>
#include <optional>

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

// The firmware information screen: the stored firmware's version and release
// notes, and the start button. Before opening the upload screen it asks the
// camera's battery (on the charger, or 50 % and more) and checks that the
// stored file belongs to this camera and is intact. The record is read once,
// when the screen is built.
class JNFirmTipsViewController : public KDBaseViewController
{
    Q_OBJECT
public:
    static constexpr int kMinimumBattery = 50;

    explicit JNFirmTipsViewController(QWidget *parent = nullptr);
    ~JNFirmTipsViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void btnUpdateClicked();
    // The camera-and-file test; the file's hash runs on a worker.
    void checkUpdateValid();

    void socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply) override;
    void socketServeFail(KDSocketServe *serve, const QVariantMap &reply) override;
    void connctFail() override;

    // The three characters of a serial number that name its hardware
    // (positions 1 to 3), empty for a serial number shorter than four.
    static QString hardwareCodeOfSerial(const QString &serialNumber);

    const std::optional<JNSettingProperties> &localFirmwareInfo() const { return m_localFirmwareInfo; }
    QPushButton *btnUpdate() const { return m_btnUpdate; }
    QLabel *versionLabel() const { return m_versionLabel; }
    QTextEdit *memoView() const { return m_memoView; }
    // Tests: the file test has finished.
    bool isCheckRunning() const { return m_checksRunning > 0; }

private:
    static void hideKeyWindowHUDs();

    std::optional<JNSettingProperties> m_localFirmwareInfo;
    QPointer<QPushButton> m_btnUpdate;
    QPointer<QLabel> m_versionLabel;
    QPointer<QTextEdit> m_memoView;
    int m_checksRunning = 0;
};
