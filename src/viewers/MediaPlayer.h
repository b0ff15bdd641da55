#pragma once

#include "JNFatherViewController.h"

// The video player screen; the one screen that may turn to landscape.
class MediaPlayer : public JNFatherViewController
{
    Q_OBJECT
public:
    explicit MediaPlayer(QWidget *parent = nullptr);
};
