/*
 * Connects the shared mode view to this screen's tags and delegate, and chooses between the full
 * and the raised picture. The base class does the drawing and calls back on a tap, which goes on
 * to the delegate with the button's tag.
 */
#include "HVHomePlayView.h"

#include "HVManagerCenter.h"

#include <QPushButton>

namespace {
// The position is the mode number, in the same order as modeButton(0) to modeButton(2).
const int kTags[3] = {HVHomePlayView::kRecordTag, HVHomePlayView::kFastTag, HVHomePlayView::kPhotoTag};
} // namespace

HVHomePlayView::HVHomePlayView(QWidget *parent)
    : HVHomePlayView(QRect(0, 0, kPictureWidth, kPictureHeight + kBarHeight), parent)
{
}

HVHomePlayView::HVHomePlayView(const QRect &frame, QWidget *parent) : OlderModeView(frame, kTags, 0, parent)
{
    setObjectName(QStringLiteral("homePlayView"));
}

void HVHomePlayView::buttonHomeClick(QPushButton *button)
{
    if (HVHomePlayViewDelegate *d = delegate())
        d->homePlayViewClickedButtonAtIndex(this, button->property("tag").toInt());
}

void HVHomePlayView::changePlayViewSize(unsigned raised)
{
    if (raised)
        showRaisedPicture();
    else
        showFullPicture();
}

void HVHomePlayView::setButtonSelect(unsigned mode)
{
    if (mode <= 2)
        selectModeButton(int(mode));
}

void HVHomePlayView::setRecordingPlayViewUI()
{
    const QString resolution = HVManagerCenter::getValueWithPrama(QStringLiteral("video_resolution")).toString();
    // The text only has to contain "4:3"; one with "16:9" instead passes 1 and raises the picture.
    const bool fourByThree = resolution.isEmpty() || resolution.contains(QLatin1String("4:3"));
    changePlayViewSize(fourByThree ? 0 : 1);
}
