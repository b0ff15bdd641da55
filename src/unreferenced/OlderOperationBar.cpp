/*
 * Builds the widgets of a camera bottom bar once, places them from the widget's height, and swaps
 * pictures and texts to suit a capture mode. Clicks go to the subclass through reportTap and
 * change nothing here. The subclass sets the looks by calling applyCameraMode, which does not
 * remember the mode, so the caller has to keep track of it.
 */
#include "OlderOperationBar.h"

#include "HVManagerCenter.h"
#include "MainScreen.h"
#include "OlderCameraArt.h"
#include "OlderCameraButton.h"

namespace {
QString setting(const char *key)
{
    return HVManagerCenter::getValueWithPrama(QString::fromLatin1(key)).toString();
}
} // namespace

OlderOperationBar::OlderOperationBar(const QRect &frame, const Tags &tags, const QString &operationName,
                                     const QString &leftName, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);

    // The order of creation is the stacking order: background, ring, then buttons. The option
    // strip comes last and so lies over the time label, whose rectangle it shares.
    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("operationBackground"));
    m_background->setScaledContents(true);
    m_innerRing = new QLabel(this);
    m_innerRing->setObjectName(QStringLiteral("operationInnerRing"));
    m_innerRing->setScaledContents(true);

    auto makeButton = [this](const QString &name, int tag) {
        auto *button = new OlderCameraButton(this);
        button->setObjectName(name);
        button->setTag(tag);
        button->setTitleColor(OlderCameraArt::greyTitle());
        button->setFont(OlderCameraArt::font(Fonts::Face::System, 15));
        connect(button, &QPushButton::clicked, this, [this, button] { reportTap(button); });
        return button;
    };
    m_operation = makeButton(operationName, tags.operation);
    m_operation->setBackgroundNames(QStringLiteral("record_bg"), QString());
    m_left = makeButton(leftName, tags.left);
    m_left->setBackgroundNames(QStringLiteral("default_photo"), QString());
    // Half of the button's side of 42, so the rounded clip becomes a full circle.
    m_left->setCornerRadius(21);
    m_capture = makeButton(QStringLiteral("buttonCapture"), tags.capture);
    // The same name for both states means that a press shows no change until applyCameraMode sets
    // other pictures.
    m_capture->setBackgroundNames(QStringLiteral("zhuapai_dis"), QStringLiteral("zhuapai_dis"));

    m_labelResolution = new QLabel(setting("video_resolution"), this);
    m_labelResolution->setObjectName(QStringLiteral("labelResolution"));
    m_labelResolution->setAlignment(Qt::AlignCenter);
    m_labelResolution->setFont(OlderCameraArt::font(Fonts::Face::System, 10));
    m_labelResolution->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(OlderCameraArt::greyTitle().name()));

    m_labelTime = new QLabel(QStringLiteral("00:00:00"), this);
    m_labelTime->setObjectName(QStringLiteral("labelTime"));
    if (tags.time)
        m_labelTime->setProperty("tag", tags.time);
    m_labelTime->setAlignment(Qt::AlignCenter);
    m_labelTime->setFont(OlderCameraArt::font(Fonts::Face::Condensed, 38));
    m_labelTime->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Nothing in this class raises the alpha of the time label or the option strip again; whoever
    // wants them seen does so through labelTime() and viewParamSelect().
    OlderCameraArt::setAlpha(m_labelTime, 0.0);

    m_viewParamSelect = new QWidget(this);
    m_viewParamSelect->setObjectName(QStringLiteral("viewParamSelect"));
    m_viewParamSelect->setAutoFillBackground(true);
    QPalette palette = m_viewParamSelect->palette();
    palette.setColor(QPalette::Window, QColor(28, 28, 28));
    m_viewParamSelect->setPalette(palette);
    OlderCameraArt::setAlpha(m_viewParamSelect, 0.0);

    // Places everything at once, since Qt delays the resize event until the widget is shown.
    layoutContent();
}

int OlderOperationBar::verticalShift()
{
    return MainScreen::height() == 568 ? 0 : 25;
}

void OlderOperationBar::resizeEvent(QResizeEvent *)
{
    layoutContent();
}

// Apart from the resolution label, everything is measured up from the bottom edge, and a positive
// shift moves it down. Across, the parts are balanced about x 160: the left button begins 46 from
// the left edge, and the capture button ends at 274, 46 from the right one.
void OlderOperationBar::layoutContent()
{
    const int H = height();
    const int k = verticalShift();
    // With no shift the background ends exactly at the widget's bottom edge. With a shift of 25
    // its lowest 25 rows fall outside the widget and are cut off.
    m_background->setGeometry(63, H - 173 + k, 194, 173);
    // The picture is requested at the label's size, so the geometry has to be set first.
    m_background->setPixmap(OlderCameraArt::image(QStringLiteral("operation_bg"), m_background->size()));
    m_innerRing->setGeometry(113, H - 124 + k, 94, 94);
    m_innerRing->setPixmap(OlderCameraArt::image(QStringLiteral("operation_small_bg"), m_innerRing->size()));
    m_operation->setGeometry(132, H - 104 + k, 57, 58);
    m_left->setGeometry(46, H - 94 + k, 42, 42);
    m_capture->setGeometry(232, H - 94 + k, 42, 42);
    m_labelResolution->setGeometry(0, 0, 320, 30);
    m_labelTime->setGeometry(0, H - 178 + k, 320, 30);
    m_viewParamSelect->setGeometry(0, H - 178 + k, 320, 30);
}

// The settings are read on each call, so a changed resolution or photo size shows only after the
// next call with labels.
void OlderOperationBar::applyCameraMode(CameraMode mode, const QImage &picture, bool withLabels)
{
    switch (mode) {
    case CameraMode::Record:
        m_left->setBackgroundPicture(picture);
        m_capture->setBackgroundNames(QStringLiteral("zhuapai_dis"), QStringLiteral("zhuapai_dis"));
        if (withLabels) {
            m_labelResolution->setText(setting("video_resolution"));
            OlderCameraArt::setAlpha(m_viewParamSelect, 0.0);
        }
        break;
    // The given picture is not used here, because the left button turns into a cancel button; the
    // resolution text is fixed rather than read from the settings.
    case CameraMode::QuickShot:
        m_left->setBackgroundNames(QStringLiteral("fast_cancel"), QStringLiteral("fast_oc_cancel"));
        m_capture->setBackgroundNames(QStringLiteral("fast_ok"), QStringLiteral("fast_oc_ok"));
        if (withLabels) {
            m_labelResolution->setText(QStringLiteral("640x480 4:3 30P"));
            OlderCameraArt::setAlpha(m_viewParamSelect, 0.0);
        }
        break;
    // Unlike the other two modes, this one leaves the option strip's alpha as it finds it.
    case CameraMode::Photo:
        m_left->setBackgroundPicture(picture);
        m_capture->setBackgroundNames(QStringLiteral("capture_nor_bg"), QStringLiteral("capture_oc_bg"));
        if (withLabels)
            m_labelResolution->setText(setting("photo_size"));
        break;
    }
}
