#pragma once

#include "JNFatherViewController.h"

// The guide for joining the camera's Wi-Fi network. For now one page that
// says what to do; the three-page guide comes with the community screens.
class JNGuidingViewController : public JNFatherViewController
{
    Q_OBJECT
public:
    explicit JNGuidingViewController(QWidget *parent = nullptr);
    void viewDidLoad() override;
};
