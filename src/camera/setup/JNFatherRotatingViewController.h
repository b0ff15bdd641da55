#pragma once

#include "ViewController.h"

#include <QPointer>

#include "FirmwareArt.h"
#include "OQSystemBackButton.h"

#include <QLabel>

class ClockTimer;

// A small full-screen base with a turning circle, a percentage and an
// information label, a back button without an action of its own, and a bottom
// button that a specialisation may ask for. The navigation bar is hidden while
// it is shown.
class JNFatherRotatingViewController : public ViewController
{
    Q_OBJECT
public:
    explicit JNFatherRotatingViewController(QWidget *parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void setupNavigationController();
    void setupBackBtn();
    void setupCircle();
    void setupLabel_percentage();
    void setupLabel_info();
    void setupBtn_update();
    // Stops a running timer, then turns the circle every tick.
    void setupTimer();
    void stopTimer();
    void rotateViewww();

    FirmwareCircleView *circle() const { return m_circle; }
    QLabel *labelPercentage() const { return m_labelPercentage; }
    QLabel *labelInfo() const { return m_labelInfo; }
    FirmwareImageButton *btnUpdate() const { return m_btnUpdate; }
    OQSystemBackButton *backButton() const { return m_backButton; }
    ClockTimer *timer() const { return m_timer; }
    bool isTimerRunning() const;
    float percentage() const { return m_percentage; }

private:
    QPointer<FirmwareCircleView> m_circle;
    QPointer<QLabel> m_labelPercentage;
    QPointer<QLabel> m_labelInfo;
    QPointer<FirmwareImageButton> m_btnUpdate;
    QPointer<OQSystemBackButton> m_backButton;
    ClockTimer *m_timer = nullptr;
    float m_percentage = 0.0f;
};
