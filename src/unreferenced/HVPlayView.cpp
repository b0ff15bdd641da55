/*
 * Passes taps on the mode bar to the delegate with the button's tag, and maps mode numbers to the
 * base view's picture sizes and button positions.
 */
#include "HVPlayView.h"

#include <QPushButton>

namespace {
const int kTags[3] = {HVPlayView::kRecordTag, HVPlayView::kFastTag, HVPlayView::kPhotoTag};
} // namespace

HVPlayView::HVPlayView(QWidget *parent) : HVPlayView(QRect(0, 0, kPictureWidth, kPictureHeight + kBarHeight), parent) {}

HVPlayView::HVPlayView(const QRect &frame, QWidget *parent) : OlderModeView(frame, kTags, kModeBarTag, parent)
{
    setObjectName(QStringLiteral("playView"));
}

void HVPlayView::buttonHomeClick(QPushButton *button)
{
    if (HVPlayViewDelegate *d = delegate())
        d->playViewClickedButtonAtIndex(this, button->property("tag").toInt());
}

void HVPlayView::changePlayViewSize(int mode)
{
    if (mode == kFullPictureMode)
        showFullPicture();
    else
        showRaisedPicture();
}

void HVPlayView::setButtonSelect(int mode)
{
    // Modes count from 1 and buttons from 0: mode 3 selects index 2, the photograph button.
    selectModeButton(mode - 1);
}
