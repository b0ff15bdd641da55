#pragma once

#include "KDBaseViewController.h"

// The date-grouped album's download page: an empty yellow page.
class PNDownLoadViewController : public KDBaseViewController
{
    Q_OBJECT
public:
    explicit PNDownLoadViewController(QWidget *parent = nullptr);
    void viewDidLoad() override;
};
