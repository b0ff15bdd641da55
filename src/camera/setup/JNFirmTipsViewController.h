#pragma once

#include "KDBaseViewController.h"

// The firmware update information screen (only its title so far; the release
// notes, the battery check and the upload come with the firmware work).
class JNFirmTipsViewController : public KDBaseViewController
{
    Q_OBJECT
public:
    explicit JNFirmTipsViewController(QWidget *parent = nullptr);
    void viewDidLoad() override;
};
