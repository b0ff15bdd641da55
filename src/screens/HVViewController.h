#pragma once

#include "HVTipsView.h"
#include "KDSocketServeDelegate.h"
#include "ViewController.h"

#include <QPointer>
#include <QVariantMap>

class QLabel;

// The base of the camera file browser and the photo browser: its own red bar
// with a back button and a title, the command socket's delegate, and the
// camera-event banner and countdown of the camera side (without the USB-storage
// road back). It reacts only while on screen.
class HVViewController : public ViewController, public HVTipsViewDelegate, public KDSocketServeDelegate
{
    Q_OBJECT
public:
    explicit HVViewController(QWidget *parent = nullptr);
    ~HVViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void creatNav();
    virtual void fatherVCNotification(const QVariantMap &event);
    virtual void actionBack();
    // The camera is lost: the connection-failure screen over this one.
    virtual void actionFail();
    void actionGoHomePage() {}
    void tipsView(HVTipsView *view) override;

    int time() const;
    QWidget *viewNav() const { return m_viewNav; }
    QLabel *labelTitle() const { return m_labelTitle; }
    HVTipsView *tipsView() const { return m_tipsView; }

private:
    QWidget *m_viewNav = nullptr;
    QLabel *m_labelTitle = nullptr;
    QPointer<HVTipsView> m_tipsView;
};
