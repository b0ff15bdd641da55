/*
 * Forwards taps on the older bottom bar to the delegate together with the button's tag, and
 * translates the mode numbers 1 to 3 into the CameraMode values the base bar works with.
 */
#include "HVOperationView.h"

#include <QPushButton>

HVOperationView::HVOperationView(QWidget *parent) : HVOperationView(QRect(0, 0, 320, 208), parent) {}

HVOperationView::HVOperationView(const QRect &frame, QWidget *parent)
    : OlderOperationBar(frame, Tags{kRecordTag, kPhotosTag, kCaptureTag, kTimeTag}, QStringLiteral("buttonRecord"),
                        QStringLiteral("buttonPhotos"), parent)
{
    setObjectName(QStringLiteral("operationView"));
}

void HVOperationView::buttonOperationClick(QPushButton *button)
{
    // Without a delegate the tap is dropped. A button that has no tag property would report 0.
    if (HVOperationViewDelegate *d = delegate())
        d->operationViewClickedButtonAtIndex(this, button->property("tag").toInt());
}

void HVOperationView::setCameraCurrentTypeAndImage(int mode, const QImage &picture)
{
    switch (mode) {
    case 1:
        applyCameraMode(CameraMode::Record, picture, false);
        break;
    case 2:
        applyCameraMode(CameraMode::QuickShot, picture, false);
        break;
    case 3:
        applyCameraMode(CameraMode::Photo, picture, false);
        break;
    default:
        break;
    }
}
