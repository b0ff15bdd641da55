#pragma once

#include "KDBaseViewController.h"

// The camera settings list (only its title so far; the rows come with the
// settings screen's own work).
class HVSettingsViewController : public KDBaseViewController
{
    Q_OBJECT
public:
    explicit HVSettingsViewController(QWidget *parent = nullptr);
    void viewDidLoad() override;
};
