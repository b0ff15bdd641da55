#pragma once

#include "KDBaseViewController.h"

#include <QPointer>
#include <QString>

#include "AlertView.h"
#include "FirmwareArt.h"
#include "OQSystemBackButton.h"

#include <QLabel>

class ClockTimer;

// The firmware upload screen: puts the camera in its file-access state,
// announces "firmware.upload", streams the stored firmware file over the data
// socket with a turning circle and the percentage, then sends the update
// command (5 s after the last byte, or at once when the camera reports the
// file complete; once). The camera's acceptance returns the stack to the
// square. Its back button leaves only until the upload has started.
class JNFirmUploadingViewController : public KDBaseViewController
{
    Q_OBJECT
public:
    static constexpr int kUpdateDelayMs = 5000;
    static inline const QString kUploadName = QStringLiteral("firmware.upload");

    explicit JNFirmUploadingViewController(QWidget *parent = nullptr);
    ~JNFirmUploadingViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply) override;
    void socketServeFail(KDSocketServe *serve, const QVariantMap &reply) override;
    void refreshUIonSocketWithPercent(AsyncSocket *socket, double percent) override;
    void uploadFailedWithReason(const QString &reason) override;
    void fileVCGetNotification(const QVariantMap &event);
    void beforeGoback();
    void rotateViewww();

    QString fileName() const { return m_fileName; }
    QString filePath() const { return m_filePath; }
    quint64 fileTotalSize() const { return m_fileTotalSize; }
    bool isSend() const { return m_isSend; }
    bool hasUploadStarted() const { return m_uploadStarted; }
    bool isUpdatePending() const;
    QLabel *labelPercentage() const { return m_labelPercentage; }
    QLabel *labelInfo() const { return m_labelInfo; }
    OQSystemBackButton *backButton() const { return m_backButton; }
    FirmwareCircleView *circle() const { return m_circle; }
    ClockTimer *circleTimer() const { return m_circleTimer; }
    AlertView *failAlert() const { return m_failAlert; }

private:
    void showUploadFailed();
    void showInfo(const QString &key);
    void sendUpdateOnce();
    void stopCircle();

    QString m_fileName;
    QString m_filePath;
    quint64 m_fileTotalSize = 0;
    bool m_isSend = false;
    bool m_uploadStarted = false;
    QString m_infoKey;
    QPointer<QLabel> m_labelPercentage;
    QPointer<QLabel> m_labelInfo;
    QPointer<FirmwareCircleView> m_circle;
    QPointer<OQSystemBackButton> m_backButton;
    QPointer<AlertView> m_failAlert;
    ClockTimer *m_circleTimer = nullptr;
};
