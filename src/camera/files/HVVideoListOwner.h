#pragma once

#include "HVFileManagerObject.h"

#include <QList>

// The screen a video preview is opened from (the camera file browser): it holds
// the card's videos, from which the preview takes a video the camera deleted.
class HVVideoListOwner
{
public:
    virtual ~HVVideoListOwner() = default;
    virtual QList<HVFileManagerObject::Ptr> &mutArrVideo() = 0;
};
