// Live view: the layouts, the photo mode from the settings store and the bars'
// presses. The shutter, the photo-mode menu and the record/photo switch build
// on these.
#include "HVCameraViewController.h"

#include "HVManagerCenter.h"

void HVCameraViewController::setCameraType(int type)
{
    if (type == 0) {
        m_cameraView->segment()->setSelectedSegmentIndex(0);
        const QVariant resolution = HVManagerCenter::getValueWithPrama(QStringLiteral("video_resolution"));
        if (!resolution.isValid() || resolution.toString().contains(QLatin1String("4:3")))
            set4Ratio3Size();
        else
            set16Ratio9Size();
        m_cameraBottomView->setCameraCurrentTypeCurrentTakePhotoTypeAndImage(0, m_currentPhotoMode, m_imgDefault);
    } else if (type == 1) {
        m_cameraView->segment()->setSelectedSegmentIndex(1);
        set4Ratio3Size();
        m_cameraBottomView->setCameraCurrentTypeCurrentTakePhotoTypeAndImage(2, m_currentPhotoMode, m_imgDefault);
    }
}

void HVCameraViewController::setPhotoType()
{
    const QString mode = HVManagerCenter::getValueWithPrama(QStringLiteral("capture_mode")).toString();
    if (mode == QLatin1String("precise quality cont.")) {
        m_currentPhotoMode = 1;
        m_preciseTime = HVManagerCenter::getValueWithPrama(QStringLiteral("precise_cont_time")).toString();
    } else if (mode == QLatin1String("precise self quality")) {
        m_currentPhotoMode = 2;
    } else if (mode == QLatin1String("burst quality")) {
        m_currentPhotoMode = 3;
        m_burstTime = HVManagerCenter::getValueWithPrama(QStringLiteral("burst_capture_number")).toString();
    } else {
        m_currentPhotoMode = 0;
    }
    const QVariant selfTime = HVManagerCenter::getValueWithPrama(QStringLiteral("precise_selftime"));
    if (selfTime.isValid())
        m_timingTime = selfTime.toString();
    if (m_cameraBottomView && m_currentMode == 2)
        m_cameraBottomView->currentTakePhotoType(m_currentPhotoMode);
}

void HVCameraViewController::startPhotoOrRecord()
{
    Q_EMIT shutterRequested();
}

void HVCameraViewController::cameraViewButtonIndex(HVCameraView *, int tag)
{
    if (tag == HVCameraView::kBackTag)
        actionBack();
}

void HVCameraViewController::cameraViewSegment(HVCameraView *, HVSegmentedControl *) {}

void HVCameraViewController::cameraBottomViewButtonIndex(HVCameraBottomView *, int tag)
{
    if (tag == HVCameraBottomView::kShutterTag)
        startPhotoOrRecord();
}

void HVCameraViewController::cameraBottomViewResultSelectWithButton(HVCameraBottomView *, const QString &, QPushButton *) {}
