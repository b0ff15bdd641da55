#pragma once

#include "JNFatherRotatingViewController.h"
#include "JNSettingProperties.h"

#include <optional>

struct Notification;

// The firmware download screen of the community side: whether the newest
// firmware is already on the phone, a button that starts its download (with
// a warning on the cellular network), and the background download's progress.
// It needs no camera.
class JNFirmwareDownloadingProgressViewController : public JNFatherRotatingViewController
{
    Q_OBJECT
public:
    enum class Shown { NotConnected, ReadyToDownload, Downloading, Finished };

    explicit JNFirmwareDownloadingProgressViewController(QWidget *parent = nullptr);
    ~JNFirmwareDownloadingProgressViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void updateBtnClicked();
    void back();
    void downloading(const Notification &notification);
    void downloadFinished(const Notification &notification);

    const std::optional<JNSettingProperties> &localObject() const { return m_localObject; }
    // Tests: the record-and-file test of the last appearance has finished.
    bool isCheckRunning() const { return m_checksRunning > 0; }

private:
    void startCheck();

    std::optional<JNSettingProperties> m_localObject;
    int m_checksRunning = 0;
    int m_appearance = 0;
};
