#pragma once

#include "KDBaseViewController.h"

// The camera file browser (only its title so far). type picks the first page:
// 0 photos, 1 videos, 2 downloads.
class HVFileViewController : public KDBaseViewController
{
    Q_OBJECT
public:
    explicit HVFileViewController(QWidget *parent = nullptr);
    void viewDidLoad() override;
    unsigned type() const { return m_type; }
    void setType(unsigned type) { m_type = type; }

private:
    unsigned m_type = 0;
};
