#pragma once

#include "ViewController.h"

// The connect screen. For now only its place on the stack (position 1): it
// shows that the camera's network was found; connecting comes with the
// camera-side screens.
class HVConnecViewController : public ViewController
{
    Q_OBJECT
public:
    explicit HVConnecViewController(QWidget *parent = nullptr);
    void viewDidLoad() override;
};
