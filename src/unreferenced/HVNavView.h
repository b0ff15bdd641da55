#pragma once

#include "WeakDelegate.h"

#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QWidget>

class ClockTimer;
class HVNavView;
class OlderCameraButton;
class QPushButton;

// What the top bar reports; an operation left as it is hears nothing.
class HVNavViewViewDelegate
{
public:
    virtual ~HVNavViewViewDelegate() = default;
    // tag: 1009 settings, 1010 back.
    virtual void navViewButtonIndex(HVNavView *view, int tag) {}
};

// The older camera screen's top bar (58 high): back and settings buttons and
// the battery of the camera (a charge text, a charging animation or the full
// picture) and of the phone (a text its owner sets).
class HVNavView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 58;
    static constexpr int kSettingTag = 1009;
    static constexpr int kBackTag = 1010;
    // One picture of the charging animation per second, four in all.
    static constexpr int kChargeFrameMs = 1000;

    explicit HVNavView(QWidget *parent = nullptr);
    explicit HVNavView(const QRect &frame, QWidget *parent = nullptr);

    HVNavViewViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(HVNavViewViewDelegate *delegate) { m_delegate.set(delegate); }

    QLabel *labelCameraCharge() const { return m_labelCameraCharge; }
    QLabel *labelPhoneCharge() const { return m_labelPhoneCharge; }
    QLabel *imgViewBattery() const { return m_imgViewBattery; }
    QLabel *imgViewBatteryFull() const { return m_imgViewBatteryFull; }
    OlderCameraButton *buttonSetting() const { return m_buttonSetting; }
    OlderCameraButton *buttonBack() const { return m_buttonBack; }

    static QImage createImageWithColor(const QColor &color);
    // 0 the charge text, 1 the charging animation, 2 the full picture; any
    // other value changes nothing.
    void showCameraBatteryStatus(unsigned status);
    void actionSetting(QPushButton *button);

    // The picture the charging animation shows now ("battery0.png" ...).
    QString chargingFrameName() const;

private:
    void build();
    void showChargingFrame();

    WeakDelegate<HVNavViewViewDelegate> m_delegate;
    QLabel *m_labelCameraCharge = nullptr;
    QLabel *m_labelPhoneCharge = nullptr;
    QLabel *m_imgViewBattery = nullptr;
    QLabel *m_imgViewBatteryFull = nullptr;
    OlderCameraButton *m_buttonSetting = nullptr;
    OlderCameraButton *m_buttonBack = nullptr;
    ClockTimer *m_chargeTimer = nullptr;
    QStringList m_chargeFrames;
    int m_chargeFrame = 0;
};
