#pragma once

#include "JNFatherViewController.h"

// The community square, the root screen. For now a plain page with the footer
// camera button; the feed comes with the community screens.
class JNSquareController : public JNFatherViewController
{
    Q_OBJECT
public:
    explicit JNSquareController(QWidget *parent = nullptr);
    void viewDidLoad() override;
};
