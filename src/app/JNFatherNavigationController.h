#pragma once

#include "NavigationController.h"

// The application's one navigation stack. The interface may turn to landscape
// only while the video player is on top.
class JNFatherNavigationController : public NavigationController
{
    Q_OBJECT
public:
    // Orientation masks and values as the phone numbers them.
    static constexpr int kMaskPortrait = 2;
    static constexpr int kMaskAllButUpsideDown = 26;
    static constexpr int kOrientationPortrait = 1;

    explicit JNFatherNavigationController(ViewController *root = nullptr, QWidget *parent = nullptr);

    int supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const;
    int preferredInterfaceOrientationForPresentation() const { return kOrientationPortrait; }

    // Turns the window when the rule allows it; answers whether it turned.
    bool rotateToLandscape(bool landscape);

    // What a screen reports of itself (its "supportedInterfaceOrientations"
    // property, else all but upside down).
    static int supportedInterfaceOrientationsOf(const ViewController *controller);

protected:
    void didShowViewController(ViewController *controller) override;

private:
    bool videoPlayerOnTop() const;
};
