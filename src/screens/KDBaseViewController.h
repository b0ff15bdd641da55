#pragma once

#include "HVTipsView.h"
#include "HVTouchScrollView.h"
#include "KDSocketServeDelegate.h"
#include "ViewController.h"

#include <QImage>
#include <QPointer>
#include <QVariantMap>

class ClockTimer;

// The base of the live view and of the camera's sub-screens: the camera side's
// bar look, the full-screen swipe view, the camera-event banner, the self-timer
// countdown, the road back to the square when the camera enters USB storage,
// and the failure screen one second after the last lost socket. It reacts only
// while on screen, and leaves camera events to the live view while that is on
// top.
class KDBaseViewController : public ViewController,
                             public HVTipsViewDelegate,
                             public HVTouchScrollViewDelegate,
                             public KDSocketServeDelegate
{
    Q_OBJECT
public:
    static constexpr const char *kFailKey = "7878";
    static constexpr int kFailDelayMs = 1000;

    explicit KDBaseViewController(QWidget *parent = nullptr);
    ~KDBaseViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    virtual void fatherVCNotification(const QVariantMap &event);
    void popToRootVC();
    // Subclasses with their own failure handling replace this.
    virtual void connctFail();
    // The lost-connection road (stop the session, push the failure screen) and
    // the back button's; screens with a player or timers add their own teardown.
    virtual void actionFail();
    virtual void actionBack();

    void tipsView(HVTipsView *view) override;
    void touchScrollViewValue(HVTouchScrollView *view, int value) override {}

    static QImage createImageWithColor(const QColor &color);

    HVTouchScrollView *scrolleView() const { return m_scrolleView; }
    HVTipsView *tipsView() const { return m_tipsView; }
    int time() const;
    ClockTimer *timer() const { return m_timer; }
    void setTimer(ClockTimer *timer) { m_timer = timer; }

private:
    QPointer<HVTouchScrollView> m_scrolleView;
    QPointer<HVTipsView> m_tipsView;
    ClockTimer *m_timer = nullptr;
};
