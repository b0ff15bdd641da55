#pragma once

#include "KDBaseViewController.h"

#include <QLabel>

class OlderCameraButton;
class QPushButton;

// An older start screen of the camera side: a full-screen picture with a
// title, a motto and a link button that pushes a new connect screen (which
// starts the connection to the camera).
class HVSplashViewController : public KDBaseViewController
{
    Q_OBJECT
public:
    // The link button's top edge sits this far above the bottom of the view.
    static constexpr int kLinkFromBottom = 60;

    explicit HVSplashViewController(QWidget *parent = nullptr);

    void viewDidLoad() override;
    void creatConnectView();
    void actionLink(QPushButton *button);

    QLabel *backgroundView() const { return m_background; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *mottoLabel() const { return m_motto; }
    OlderCameraButton *linkButton() const { return m_link; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_background = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_motto = nullptr;
    OlderCameraButton *m_link = nullptr;
};
