#pragma once

#include "ViewController.h"

// The live view at position 2 of the stack. For now a plain screen that holds
// its place for the connect screen's push; the picture, bars and camera control
// come with the live view itself.
class HVCameraViewController : public ViewController
{
    Q_OBJECT
public:
    explicit HVCameraViewController(QWidget *parent = nullptr);

    // YES when entered from the square through the connect screen.
    bool isFromSquare() const { return m_isFromSquare; }
    void setIsFromSquare(bool fromSquare) { m_isFromSquare = fromSquare; }

    void viewDidLoad() override;

private:
    bool m_isFromSquare = false;
};
