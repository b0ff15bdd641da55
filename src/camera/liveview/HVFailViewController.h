#pragma once

#include "ViewController.h"

class QLabel;
class QPushButton;

// Tells the user that the connection to the camera failed or was lost, and
// offers to connect again (back to the connect screen at position 1) or to go
// back to the square. Listens to nothing while shown.
class HVFailViewController : public ViewController
{
    Q_OBJECT
public:
    explicit HVFailViewController(QWidget *parent = nullptr);

    // Set by the pusher before the push: the camera refused the session
    // because another client holds it. Read once, when the view is built.
    bool otherConnect() const { return m_otherConnect; }
    void setOtherConnect(bool otherConnect) { m_otherConnect = otherConnect; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void actionLink();
    void actionBackTop();
    void backPop(QObject *sender);

private:
    bool m_otherConnect = false;
};
