#pragma once

#include "KDSocketServeDelegate.h"
#include "ViewController.h"

#include <QPointer>
#include <QVariantMap>

class HVManagerCenter;
class ClockTimer;

// The door to the camera side, at position 1 above the square. On every
// appearance it connects both sockets, starts the session, reads all settings
// into the store and builds the rows, sets the camera's clock when the camera
// is idle, restarts the viewfinder when the preview is on, and then pushes the
// live view. A lost or refused connection leads to the failure screen.
class HVConnecViewController : public ViewController, public KDSocketServeDelegate
{
    Q_OBJECT
public:
    // Keys of the two delayed pushes: a new reason cancels and re-arms its own.
    static constexpr const char *kGoMainKey = "GoMainVC";
    static constexpr const char *kFailKey = "7878";
    static constexpr int kPushDelayMs = 1000;
    // Pause before asking again for settings the camera has not ready yet.
    static constexpr int kSettingsRetryMs = 500;

    explicit HVConnecViewController(QWidget *parent = nullptr);
    ~HVConnecViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void startSocket();
    void connctSuccess();
    void connctSuccessDownload();
    void connctFail();
    void actionFail();
    void goToMainVC();
    void actionSuccess();
    void getAllSettingSuccess();
    void setCameraTimeFromPhone();
    void rotateView();
    void actionGetNotification(const QVariantMap &event);
    void actionBack();

    void socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply) override;
    void socketServeFail(KDSocketServe *serve, const QVariantMap &reply) override;

    // For tests and the spinner.
    bool otherConnect() const { return m_otherConnect; }
    double index() const { return m_index; }
    bool isSpinning() const { return m_timer != nullptr; }
    QWidget *viewTransform() const { return m_viewTransform; }

private:
    void creatConnectingView();
    void stopTimer();
    void askSettingsAgainSoon();

    QWidget *m_viewTransform = nullptr;
    double m_index = 1.0;
    ClockTimer *m_timer = nullptr;
    HVManagerCenter *m_settingManager = nullptr;
    bool m_otherConnect = false;
};
