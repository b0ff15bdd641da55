#pragma once

#include "KDBaseViewController.h"

// A camera-side screen with nothing of its own.
class HVHTTPFileManagerViewController : public KDBaseViewController
{
    Q_OBJECT
public:
    explicit HVHTTPFileManagerViewController(QWidget *parent = nullptr);
};
