/*
 * Runs the bottom bar of the camera screen: it swaps button pictures for each mode and state, and
 * builds the strip of options for the current photo mode. currentTakePhotoType picks a mode's
 * pictures and texts, reads the matching camera setting and rebuilds the strip. A pressed option
 * goes to the delegate first, and the choice moves only when selectPhotoPrama is called with that
 * button. The stored photo mode links these steps, since it decides how a shown text is turned
 * into a camera value and which pictures return after a photo.
 */
#include "HVHomeOperationView.h"

#include "HVManagerCenter.h"
#include "OlderCameraArt.h"
#include "OlderCameraButton.h"

namespace {

// The texts must stand in the same order as the camera's own values, because selectPhotoPrama
// matches the two lists by position.
struct PhotoModeLook
{
    const char *capture;
    const char *capturePressed;
    QStringList texts;
    const char *settingKey; // the camera setting the strip shows
};

// Photo modes 0 single, 1 timelapse, 2 self-timer, 3 burst.
const PhotoModeLook *lookOf(quint64 photoMode)
{
    // The photo mode is the index into this table, so the order of the rows is fixed. A mode of 4
    // or more gives null, which callers have to check.
    static const PhotoModeLook looks[] = {
        {"capture_nor_bg", "capture_oc_bg", {}, ""},
        {"timing_photo",
         "timing_photo_oc",
         {QStringLiteral("0.5s"), QStringLiteral("1s"), QStringLiteral("2s"), QStringLiteral("5s"),
          QStringLiteral("10s"), QStringLiteral("30s"), QStringLiteral("60s")},
         "precise_cont_time"},
        {"delay_bg",
         "delay_oc_bg",
         {QStringLiteral("3s"), QStringLiteral("5s"), QStringLiteral("10s"), QStringLiteral("15s")},
         "precise_selftime"},
        {"continuous_photo",
         "continuous_photo_oc",
         {QStringLiteral("3p/s"), QStringLiteral("5p/s"), QStringLiteral("7p/s"), QStringLiteral("7p/2s")},
         "burst_capture_number"},
    };
    return photoMode < 4 ? &looks[photoMode] : nullptr;
}

// The camera's own value texts for a photo mode's strip, in the strip's order;
// empty for the self-timer, whose strip texts are the camera's values.
QStringList cameraValues(quint64 photoMode)
{
    // Read afresh on each call, so lists loaded after the strip was built still count at the next
    // press.
    const HVOptions options = HVManagerCenter::sharedValueManager()->kdOptions();
    if (photoMode == 1)
        return options.precise_cont_time;
    if (photoMode == 3)
        return options.burst_capture_number;
    return {};
}

} // namespace

HVHomeOperationView::HVHomeOperationView(QWidget *parent) : HVHomeOperationView(QRect(0, 0, 320, 208), parent) {}

HVHomeOperationView::HVHomeOperationView(const QRect &frame, QWidget *parent)
    : OlderOperationBar(frame, Tags{kOperationTag, kFileManagerTag, kCaptureTag, 0}, QStringLiteral("buttonOperation"),
                        QStringLiteral("buttonFileManager"), parent)
{
    setObjectName(QStringLiteral("homeOperationView"));
}

// Looks up the strip's direct children instead of keeping a list, so a button taken off the strip
// drops out at once.
QList<OlderCameraButton *> HVHomeOperationView::optionButtons() const
{
    return viewParamSelect()->findChildren<OlderCameraButton *>(Qt::FindDirectChildrenOnly);
}

bool HVHomeOperationView::isChosen(const QPushButton *button)
{
    return button && button->property("chosen").toBool();
}

void HVHomeOperationView::buttonOperationClick(QPushButton *button)
{
    if (HVHomeOperationViewDelegate *d = delegate())
        d->homeOperationViewClickedButtonAtIndex(this, button->property("tag").toInt());
}

// An unknown mode is still stored, but the buttons keep their look.
void HVHomeOperationView::setCameraCurrentTypeAndImage(quint64 mode, const QImage &picture)
{
    m_currentMode = mode;
    if (mode == 0)
        applyCameraMode(CameraMode::Record, picture, true);
    else if (mode == 1)
        applyCameraMode(CameraMode::QuickShot, picture, true);
    else if (mode == 2)
        applyCameraMode(CameraMode::Photo, picture, true);
}

// For a mode outside the table only the number is stored; the capture button and the strip stay as
// they were.
void HVHomeOperationView::currentTakePhotoType(quint64 photoMode)
{
    m_currentPhotoMode = photoMode;
    const PhotoModeLook *look = lookOf(photoMode);
    if (!look)
        return;
    buttonCapture()->setBackgroundNames(QString::fromLatin1(look->capture), QString::fromLatin1(look->capturePressed));
    if (photoMode == 0) {
        creatPramaSelectViewWithArrayValueTypePhoto({}, QString(), 0);
        return;
    }
    // This is the value in the camera's wording, not the short text on the strip, except for the
    // self-timer, where both are the same.
    const QString value = HVManagerCenter::getValueWithPrama(QString::fromLatin1(look->settingKey)).toString();
    creatPramaSelectViewWithArrayValueTypePhoto(look->texts, value, photoMode);
}

void HVHomeOperationView::creatPramaSelectViewWithArrayValueTypePhoto(const QStringList &texts, const QString &value,
                                                                      quint64 photoMode)
{
    m_currentPhotoMode = photoMode;
    m_arrarPrama = texts;
    // Later, not now: the press being reported may come from one of them.
    for (OlderCameraButton *old : optionButtons()) {
        // Deletion waits for the event loop, so the old buttons are unparented now. Otherwise
        // optionButtons would still find them next to the new ones.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    QWidget *strip = viewParamSelect();
    if (photoMode == 0) {
        OlderCameraArt::setAlpha(strip, 0.0);
        return;
    }
    // A value missing from the list gives -1, which matches no button, so no option looks chosen.
    // For the self-timer an empty value picks the first option, while "5s" in the list 3s, 5s,
    // 10s, 15s gives 1.
    int chosen = 0;
    if (photoMode == 1 || photoMode == 3)
        chosen = int(cameraValues(photoMode).indexOf(value));
    else if (photoMode == 2)
        chosen = value.isEmpty() ? 0 : int(texts.indexOf(value));
    OlderCameraArt::setAlpha(strip, 1.0);
    if (texts.isEmpty())
        return;
    // Whole-number widths: seven options end at 315, short of the edge.
    const int w = 320 / int(texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        auto *button = new OlderCameraButton(strip);
        button->setObjectName(QStringLiteral("option%1").arg(i));
        button->setText(texts[i]);
        button->setGeometry(w * i, 0, w, 30);
        // The tag carries the position: the third option gets 818 + 2 = 820, and selectPhotoPrama
        // subtracts 818 again.
        button->setTag(kFirstOptionTag + i);
        styleOption(button, i == chosen);
        connect(button, &QPushButton::clicked, this, [this, button] { actionSelectTime(button); });
        button->show();
    }
}

// The look and the "chosen" property are set together, so isChosen agrees with what the strip
// shows.
void HVHomeOperationView::styleOption(OlderCameraButton *button, bool chosen)
{
    button->setTitleColor(chosen ? QColor(Qt::white) : OlderCameraArt::greyTitle());
    button->setFont(OlderCameraArt::font(chosen ? Fonts::Face::Condensed : Fonts::Face::CondensedLight, 22));
    button->setProperty("chosen", chosen);
}

// Only reports the press. The marking does not move unless the delegate calls selectPhotoPrama.
void HVHomeOperationView::actionSelectTime(QPushButton *button)
{
    if (HVHomeOperationViewDelegate *d = delegate())
        d->homeOperationViewResultSelectWithButton(this, QString(), button);
}

// Marks the button as the only chosen option and returns the value to send to the camera. A null
// button changes nothing and gives an empty text.
QString HVHomeOperationView::selectPhotoPrama(QPushButton *button)
{
    if (!button)
        return QString();
    for (OlderCameraButton *option : optionButtons())
        styleOption(option, option == button);
    const QString shown = button->text();
    // A tag outside the strip's range falls back to the button's own text.
    const int tagIndex = button->property("tag").toInt() - kFirstOptionTag;
    QString result = tagIndex >= 0 && tagIndex < m_arrarPrama.size() ? m_arrarPrama[tagIndex] : shown;
    if (m_currentPhotoMode == 2)
        return shown;
    // The option lists are empty until the connect screen has loaded them;
    // then the strip hands over what it shows.
    const QStringList values = cameraValues(m_currentPhotoMode);
    const int position = int(m_arrarPrama.indexOf(shown));
    // In burst mode "7p/s" is at position 2, so the third camera value is returned. If the
    // camera's list is shorter than that, the short text stays the result.
    if ((m_currentPhotoMode == 1 || m_currentPhotoMode == 3) && position >= 0 && position < values.size())
        result = values[position];
    return result;
}

// Changes only the opacity; the options and the current choice are kept.
void HVHomeOperationView::hideViewParamSelect()
{
    OlderCameraArt::setAlpha(viewParamSelect(), 0.0);
}

// Only the operation button's normal picture changes, its pressed one is carried over.
// stopRecordingUI puts the other normal picture in.
void HVHomeOperationView::setRecordingUI()
{
    buttonOperation()->setBackgroundNames(QStringLiteral("success_bg"), buttonOperation()->pressedName());
    buttonCapture()->setBackgroundNames(QStringLiteral("zhuapai_nor"), QStringLiteral("zhuapai_oc"));
    OlderCameraArt::setAlpha(labelTime(), 1.0);
}

void HVHomeOperationView::stopRecordingUI()
{
    buttonOperation()->setBackgroundNames(QStringLiteral("record_bg"), buttonOperation()->pressedName());
    // The same picture for both states, so a press shows no change while nothing is recorded.
    buttonCapture()->setBackgroundNames(QStringLiteral("zhuapai_dis"), QStringLiteral("zhuapai_dis"));
    labelTime()->setText(QStringLiteral("00:00:00"));
    OlderCameraArt::setAlpha(labelTime(), 0.0);
}

// Shows the pressed picture as the normal one until stopCaptureUI sets the fixed pair again.
void HVHomeOperationView::setCaptureUI()
{
    m_isCapture = true;
    buttonCapture()->setBackgroundNames(QStringLiteral("zhuapai_oc"), buttonCapture()->pressedName());
}

void HVHomeOperationView::stopCaptureUI()
{
    m_isCapture = false;
    buttonCapture()->setBackgroundNames(QStringLiteral("zhuapai_nor"), QStringLiteral("zhuapai_oc"));
}

void HVHomeOperationView::setTakePhotoUI(quint64 photoMode)
{
    // Kept because stopTakePhotoUI takes no mode and restores the pictures of the stored one.
    m_currentPhotoMode = photoMode;
    // The pressed picture while the photo is taken.
    if (const PhotoModeLook *look = lookOf(photoMode))
        buttonCapture()->setBackgroundNames(QString::fromLatin1(look->capturePressed), buttonCapture()->pressedName());
}

void HVHomeOperationView::stopTakePhotoUI()
{
    if (const PhotoModeLook *look = lookOf(m_currentPhotoMode))
        buttonCapture()->setBackgroundNames(QString::fromLatin1(look->capture),
                                            QString::fromLatin1(look->capturePressed));
}
