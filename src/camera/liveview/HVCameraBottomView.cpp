/*
 * Builds and drives the controls under the live picture: shutter, album and capture buttons,
 * battery readings, recording time and a strip of options for the photo modes. The camera type and
 * photo mode choose the button pictures and the strip, with current values and option tables read
 * from HVManagerCenter. Clicks are not acted on here; they go to the delegate, the main buttons by
 * tag and the options as the button itself. selectPhotoPrama() then marks an option and turns it
 * into the text for the camera. The strip and the time are shown and hidden by opacity, so their
 * visibility must be asked through opacity() and not through Qt's isVisible().
 */
#include "HVCameraBottomView.h"
#include "PhotoModes.h"

#include "Fonts.h"
#include "HVManagerCenter.h"
#include "LiveViewArt.h"
#include "Localization.h"
#include "MainScreen.h"

#include <QGraphicsOpacityEffect>
#include <QPushButton>

namespace {
const char *kGreyText = "rgb(126,126,126)";
const char *kCaptionText = "rgb(72,72,72)";
const char *kStandardGrey = "rgb(142,142,147)";
const char *kStandardGreen = "rgb(76,217,100)";

// The pictures of the capture button in one photo mode and the captions of its option strip; an
// empty strip means the mode has nothing to choose.
struct PhotoModeLook
{
    const char *iconNormal;
    const char *iconPressed; // empty: the normal picture shows when pressed
    QStringList strip;
};

// The mode is the index into the table and is not checked here, so it must be 0 to 3;
// currentTakePhotoType() turns larger ones away first. The table is static, so the returned
// reference stays valid.
const PhotoModeLook &lookOf(unsigned mode)
{
    static const PhotoModeLook looks[] = {
        {"photo_nor", "photo_pre", {}},
        {"time_nor",
         "",
         {QStringLiteral("0.5s"), QStringLiteral("1s"), QStringLiteral("2s"), QStringLiteral("5s"),
          QStringLiteral("10s"), QStringLiteral("30s"), QStringLiteral("60s")}},
        {"fixedtime_nor",
         "fixedtime_pretime_pre",
         {QStringLiteral("3s"), QStringLiteral("5s"), QStringLiteral("10s"), QStringLiteral("15s")}},
        {"lianpai_nor",
         "lianpai_pre",
         {QStringLiteral("3p/s"), QStringLiteral("5p/s"), QStringLiteral("7p/s"), QStringLiteral("7p/2s")}},
    };
    return looks[mode];
}

QFont din(Fonts::Face face, int size)
{
    return Fonts::face(face, size);
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font, const char *color,
                  Qt::Alignment align)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(align);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QString::fromLatin1(color)));
    return label;
}
} // namespace

HVCameraBottomView::HVCameraBottomView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cameraBottomView"));
    // The frame must be set before initView(), which takes the widths of the resolution and time
    // labels from width(); layoutContent() does not place those two.
    setGeometry(frame);
    initView();
}

HVCameraBottomViewDelegate *HVCameraBottomView::delegate() const
{
    return m_delegate.get();
}

void HVCameraBottomView::setDelegate(HVCameraBottomViewDelegate *delegate)
{
    m_delegate.set(delegate);
}

// Creates the opacity effect at the first call and reuses it afterwards. The widget owns its
// effect, and one of another kind would be replaced, since a widget holds a single graphics
// effect.
void HVCameraBottomView::setOpacity(QWidget *widget, double value)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(value);
    // A transparent control takes no touches either.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, value <= 0.0);
}

// A widget that never went through setOpacity() has no effect and counts as fully opaque.
double HVCameraBottomView::opacity(const QWidget *widget)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void HVCameraBottomView::initView()
{
    const bool tall = MainScreen::height() >= 568;
    const QString resolution = HVManagerCenter::getValueWithPrama(QStringLiteral("video_resolution")).toString();
    m_labelResolution = makeLabel(this, QStringLiteral("labelResolution"), resolution, din(Fonts::Face::System, 10),
                                  kStandardGrey, Qt::AlignCenter);
    // An empty QFont clears the face given above, so font() returns the widget's default, which is
    // then taken at 10 pixels.
    m_labelResolution->setFont(QFont());
    QFont small = m_labelResolution->font();
    small.setPixelSize(10);
    m_labelResolution->setFont(small);
    m_labelResolution->setGeometry(0, 0, width(), 30);

    // The tag is what the delegate receives for a click, so it must be set on every button made
    // here; buttonOperationClick() reads it back from the property.
    auto makeButton = [this](const QString &name, int tag) {
        auto *button = new LiveViewButton(this);
        button->setObjectName(name);
        button->setProperty("tag", tag);
        connect(button, &QPushButton::clicked, this, [this, button] { buttonOperationClick(button); });
        return button;
    };
    m_buttonOperation = makeButton(QStringLiteral("buttonOperation"), kShutterTag);
    m_buttonOperation->setBackgroundNames(QStringLiteral("shutter_viode_nor"), QStringLiteral("shutter_viode_2"));
    m_buttonFileManager = makeButton(QStringLiteral("buttonFileManager"), kAlbumTag);
    m_buttonFileManager->setBackgroundNames(QStringLiteral("img_nor"), QString());
    // On a button 43 wide, a radius of 21 is almost half the side, which makes it look round.
    m_buttonFileManager->setCornerRadius(21);
    m_buttonCapture = makeButton(QStringLiteral("buttonCapture"), kCaptureTag);
    m_buttonCapture->setBackgroundNames(QStringLiteral("zhuapai_dis"), QStringLiteral("zhuapai_dis"));

    m_viewCameraPhoneValue = new QWidget(this);
    m_viewCameraPhoneValue->setObjectName(QStringLiteral("viewCameraPhoneValue"));
    m_viewCameraPhoneValue->setAttribute(Qt::WA_StyledBackground);
    // The sheet is bound to the object name, so the border is not inherited by the labels inside.
    // Renaming the widget without changing the selector would lose the line.
    m_viewCameraPhoneValue->setStyleSheet(
        tall ? QStringLiteral(
                   "#viewCameraPhoneValue { border: 1px solid rgba(126,126,126,77); background: transparent; }")
             : QStringLiteral("#viewCameraPhoneValue { border: none; background: transparent; }"));
    m_labelCamera = makeLabel(m_viewCameraPhoneValue, QStringLiteral("labelCamera"),
                              localized(QStringLiteral("caera_battery_level")), QFont(), kCaptionText, Qt::AlignCenter);
    m_labelCamera->setWordWrap(true);
    m_labelCameraVlaue = makeLabel(m_viewCameraPhoneValue, QStringLiteral("labelCameraVlaue"), QStringLiteral("59"),
                                   din(Fonts::Face::Condensed, 28), kGreyText, Qt::AlignRight | Qt::AlignVCenter);
    m_label = makeLabel(m_viewCameraPhoneValue, QStringLiteral("label"), QStringLiteral("%"),
                        din(Fonts::Face::CondensedLight, 17), kGreyText, Qt::AlignLeft | Qt::AlignVCenter);
    m_labelPhone = makeLabel(m_viewCameraPhoneValue, QStringLiteral("labelPhone"),
                             localized(QStringLiteral("phone_battery_level")), QFont(), kCaptionText, Qt::AlignCenter);
    m_labelPhone->setWordWrap(true);
    m_labelPhoneVlaue = makeLabel(m_viewCameraPhoneValue, QStringLiteral("labelPhoneVlaue"), QStringLiteral("59"),
                                  din(Fonts::Face::Condensed, 28), kGreyText, Qt::AlignRight | Qt::AlignVCenter);
    m_labelPhoneTips = makeLabel(m_viewCameraPhoneValue, QStringLiteral("labelPhoneTips"), QStringLiteral("%"),
                                 din(Fonts::Face::CondensedLight, 17), kGreyText, Qt::AlignLeft | Qt::AlignVCenter);
    for (QLabel *caption : {m_labelCamera, m_labelPhone}) {
        QFont font;
        font.setPixelSize(14);
        caption->setFont(font);
    }

    m_labelTime = makeLabel(this, QStringLiteral("labelTime"), QStringLiteral("00:00:00"),
                            din(Fonts::Face::Condensed, tall ? 38 : 30), "white", Qt::AlignCenter);
    m_labelTime->setGeometry(0, tall ? 50 : 20, width(), 30);
    setOpacity(m_labelTime, 0.0);

    m_viewParamSelect = new QWidget(this);
    m_viewParamSelect->setObjectName(QStringLiteral("viewParamSelect"));
    m_viewParamSelect->resize(320, 30);
    setOpacity(m_viewParamSelect, 0.0);

    // A widget that is not yet shown gets its resize event only when it is shown, so the first
    // placing is done here.
    layoutContent();
}

// How far the three round buttons move up from their base position. The shutter's top, H - 114
// before the shift, becomes H - 182 on a screen 667 high, H - 162 at 568 and H - 122 below that.
int HVCameraBottomView::verticalShift(int screenHeight)
{
    if (screenHeight > 568)
        return -68;
    if (screenHeight == 568)
        return -48;
    return -8;
}

void HVCameraBottomView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

// Horizontal places follow the screen's width, vertical ones this view's own height, counted up
// from its bottom edge. For W = 320 the album button lands at 42 and the capture button at 235;
// both are 43 wide, so each leaves 42 to its side of the screen.
void HVCameraBottomView::layoutContent()
{
    const int screenHeight = MainScreen::height();
    const int W = MainScreen::width();
    const int H = height();
    const int d = verticalShift(screenHeight);
    m_buttonOperation->setGeometry(qRound(W / 2.0 - 38.5), H - 114 + d, 77, 77);
    m_buttonFileManager->setGeometry(qRound(W / 4.0 - 38.25), H - 94 + d, 43, 43);
    m_buttonCapture->setGeometry(qRound(3 * W / 4.0 - 4.75), H - 94 + d, 43, 43);
    // The strip has to clear the shutter: on a screen 667 high it ends at H - 228, 46 above the
    // shutter's top.
    const int stripTop = screenHeight > 568 ? H - 258 : (screenHeight == 568 ? H - 218 : H - 148);
    // The width of 320 is also the one the options are divided into when the strip is filled;
    // change both together.
    m_viewParamSelect->setGeometry(W / 2 - 160, stripTop, 320, 30);
    // One pixel too far on the left, right and bottom: in a view as wide as the screen those
    // border sides are clipped and just the top line shows.
    m_viewCameraPhoneValue->setGeometry(-1, H - 60, W + 2, 61);
    m_labelCamera->setGeometry(10, 0, 40, 60);
    m_labelCameraVlaue->setGeometry(50, 0, 40, 60);
    m_label->setGeometry(90, 8, 40, 30);
    m_labelPhone->setGeometry(W - 100, 0, 40, 60);
    m_labelPhoneVlaue->setGeometry(W - 60, 0, 40, 60);
    m_labelPhoneTips->setGeometry(W - 20, 8, 20, 30);
}

// Direct children of the strip, so the list holds the options in use; replaced ones are detached
// before they are deleted and drop out at once.
QList<QPushButton *> HVCameraBottomView::optionButtons() const
{
    return m_viewParamSelect->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
}

// Type 2 sets up taking photos and type 0 recording video; any other type leaves the controls as
// they are. A null image brings back the album button's default picture. The photo mode matters
// for type 2 alone.
void HVCameraBottomView::setCameraCurrentTypeCurrentTakePhotoTypeAndImage(unsigned type, unsigned photoMode,
                                                                          const QImage &image)
{
    const QImage picture = image;
    auto showAlbum = [&] {
        if (picture.isNull())
            m_buttonFileManager->setBackgroundNames(QStringLiteral("img_nor"), QString());
        else
            m_buttonFileManager->setNormalImage(picture);
        m_buttonFileManager->setPressedName(QString());
        m_buttonFileManager->show();
    };
    if (type == 2) {
        showAlbum();
        m_buttonOperation->setBackgroundNames(QStringLiteral("shutter_nor"), QStringLiteral("shutter_pre"));
        m_buttonCapture->show();
        m_labelResolution->setText(HVManagerCenter::getValueWithPrama(QStringLiteral("photo_size")).toString());
        // This also sets the capture button's picture, which depends on the mode, and fills the
        // strip.
        currentTakePhotoType(photoMode);
    } else if (type == 0) {
        showAlbum();
        m_buttonOperation->setBackgroundNames(QStringLiteral("shutter_viode_nor"), QStringLiteral("shutter_viode_2"));
        m_buttonCapture->show();
        m_buttonCapture->setBackgroundNames(QStringLiteral("zhuapai_dis"), QStringLiteral("zhuapai_dis"));
        m_labelResolution->setText(HVManagerCenter::getValueWithPrama(QStringLiteral("video_resolution")).toString());
        hideViewParamSelect();
    }
}

// Shows a photo mode and also records it as the capture mode in HVManagerCenter, so a call made
// just to refresh the display writes the setting too. A mode above 3 is remembered, but the
// pictures, the strip and the setting stay as they were.
void HVCameraBottomView::currentTakePhotoType(unsigned photoMode)
{
    m_currentPhotoMode = photoMode;
    if (photoMode > 3)
        return;
    const PhotoModeLook &look = lookOf(photoMode);
    m_buttonCapture->setBackgroundNames(QString::fromLatin1(look.iconNormal), QString::fromLatin1(look.iconPressed));
    if (photoMode == 0) {
        creatPramaSelectViewWithArrayValueTypePhoto({}, QString(), 0);
    } else {
        const QVariant value = HVManagerCenter::getValueWithPrama(PhotoModes::at(int(photoMode)).paramKey);
        // A missing setting is passed on as a null string, which the strip tells apart from a
        // value that matches no option.
        creatPramaSelectViewWithArrayValueTypePhoto(look.strip, value.isValid() ? value.toString() : QString(),
                                                    photoMode);
    }
    HVManagerCenter::setValueForKey(PhotoModes::at(int(photoMode)).captureMode, PhotoModes::captureModeKey());
}

// Rebuilds the strip from texts and marks the option that value stands for. For modes 1 and 3 the
// value is looked up in the camera's option table and its position there is used for the strip, so
// texts must keep the table's order. Mode 2 compares with the captions themselves and marks the
// first when value is null. A value not found gives -1 and marks none.
void HVCameraBottomView::creatPramaSelectViewWithArrayValueTypePhoto(const QStringList &texts, const QString &value,
                                                                     unsigned photoMode)
{
    m_arrarPrama = texts;
    // Later, not now: the press being reported may come from one of them.
    for (QPushButton *old : optionButtons()) {
        old->hide();
        // Detached now, so that optionButtons() does not return it together with the new options
        // while it waits for deletion.
        old->setParent(nullptr);
        old->deleteLater();
    }
    if (photoMode == 0) {
        setOpacity(m_viewParamSelect, 0.0);
        return;
    }
    const HVOptions options = HVManagerCenter::sharedValueManager()->kdOptions();
    int marked = -1;
    if (photoMode == 1)
        marked = int(options.precise_cont_time.indexOf(value));
    else if (photoMode == 3)
        marked = int(options.burst_capture_number.indexOf(value));
    else if (photoMode == 2)
        marked = value.isNull() ? 0 : int(texts.indexOf(value));
    else
        marked = 0;
    setOpacity(m_viewParamSelect, 1.0);
    // Leaves before the division below, which needs at least one option.
    if (texts.isEmpty())
        return;
    // Whole pixels: seven options get 45 each and leave 5 unused at the right end, four get 80
    // each.
    const int w = 320 / int(texts.size());
    // The faces' size where every option, marked or not, fits its button with room
    // on both sides: seven options are 45 points wide and must not run together.
    m_optionFontSize = kOptionFontSize;
    const auto fits = [&](int size) {
        for (const Fonts::Face face : {Fonts::Face::Condensed, Fonts::Face::CondensedLight}) {
            const QFontMetrics metrics(din(face, size));
            for (const QString &text : texts)
                if (metrics.horizontalAdvance(text) > w - kOptionGap)
                    return false;
        }
        return true;
    };
    // Goes down one size at a time and stops at the smallest allowed, even if a caption still does
    // not fit. styleOption() uses the result later without measuring again, which is why both
    // faces had to pass.
    while (m_optionFontSize > kSmallestOptionFontSize && !fits(m_optionFontSize))
        --m_optionFontSize;
    for (int i = 0; i < texts.size(); ++i) {
        auto *button = new QPushButton(texts[i], m_viewParamSelect);
        button->setObjectName(QStringLiteral("option%1").arg(i));
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(w * i, 0, w, 30);
        // The tag carries the option's index, and selectPhotoPrama() subtracts the same base to
        // get it back.
        button->setProperty("tag", kFirstOptionTag + i);
        styleOption(button, i == marked);
        connect(button, &QPushButton::clicked, this, [this, button] { actionSelectTime(button); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
    }
}

void HVCameraBottomView::styleOption(QPushButton *button, bool marked)
{
    button->setFont(din(marked ? Fonts::Face::Condensed : Fonts::Face::CondensedLight, m_optionFontSize));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }")
                              .arg(QString::fromLatin1(marked ? "white" : kStandardGrey)));
    button->setProperty("marked", marked);
}

// Marks button as the chosen option and returns the text for the camera; it stores nothing. In
// mode 1, a press on "5s" has position 3 in the strip and returns entry 3 of precise_cont_time,
// however that is worded. Mode 2 returns the caption itself. If the table is too short for the
// position, the caption stands. button must not be null.
QString HVCameraBottomView::selectPhotoPrama(QPushButton *button)
{
    for (QPushButton *option : optionButtons())
        styleOption(option, option == button);
    const int tagIndex = button->property("tag").toInt() - kFirstOptionTag;
    QString result = tagIndex >= 0 && tagIndex < m_arrarPrama.size() ? m_arrarPrama[tagIndex] : button->text();
    const int position = int(m_arrarPrama.indexOf(button->text()));
    const HVOptions options = HVManagerCenter::sharedValueManager()->kdOptions();
    // The camera is given the option table's text, never the strip's.
    if (m_currentPhotoMode == 1 && position >= 0 && position < options.precise_cont_time.size())
        result = options.precise_cont_time[position];
    else if (m_currentPhotoMode == 2)
        result = button->text();
    else if (m_currentPhotoMode == 3 && position >= 0 && position < options.burst_capture_number.size())
        result = options.burst_capture_number[position];
    return result;
}

// Only the opacity changes: the option buttons and their captions remain until the strip is filled
// again.
void HVCameraBottomView::hideViewParamSelect()
{
    setOpacity(m_viewParamSelect, 0.0);
}

bool HVCameraBottomView::isParamSelectShown() const
{
    return opacity(m_viewParamSelect) > 0.0;
}

void HVCameraBottomView::setRecordingUI()
{
    // The pressed name is handed back unchanged, because setBackgroundNames() takes both and only
    // the normal picture is to change.
    m_buttonOperation->setBackgroundNames(QStringLiteral("shutter_viode_pre"), m_buttonOperation->pressedName());
    m_buttonCapture->setBackgroundNames(QStringLiteral("zhuapai_nor"), QStringLiteral("zhuapai_pre"));
    setOpacity(m_labelTime, 1.0);
}

// Brings back the same pictures as type 0 does, so it belongs to video; called in a photo mode, it
// would put the video shutter there. Resetting the text here makes the next recording start from
// zeros, as setRecordingUI() does not touch it.
void HVCameraBottomView::stopRecordingUI()
{
    m_buttonOperation->setBackgroundNames(QStringLiteral("shutter_viode_nor"), QStringLiteral("shutter_viode_2"));
    m_buttonCapture->setBackgroundNames(QStringLiteral("zhuapai_dis"), QStringLiteral("zhuapai_dis"));
    m_labelTime->setText(QStringLiteral("00:00:00"));
    setOpacity(m_labelTime, 0.0);
}

bool HVCameraBottomView::isTimeShown() const
{
    return opacity(m_labelTime) > 0.0;
}

// Status 1 turns the camera's number and its percent sign green, 0 and 2 turn them grey, and any
// other keeps the present colour. The phone's reading is not affected.
void HVCameraBottomView::showCameraBatteryStatus(unsigned status)
{
    const char *color = nullptr;
    if (status == 1)
        color = kStandardGreen;
    else if (status == 0 || status == 2)
        color = kGreyText;
    if (!color)
        return;
    // A new sheet replaces the whole old one, so the transparent background has to be repeated.
    const QString style = QStringLiteral("color: %1; background: transparent;").arg(QString::fromLatin1(color));
    m_labelCameraVlaue->setStyleSheet(style);
    m_label->setStyleSheet(style);
}

void HVCameraBottomView::buttonOperationClick(QPushButton *button)
{
    if (HVCameraBottomViewDelegate *d = delegate())
        d->cameraBottomViewButtonIndex(this, button->property("tag").toInt());
}

// The text goes out empty and nothing is marked yet: the delegate gets the button, from which
// selectPhotoPrama() can work out both. Without a delegate the press has no effect.
void HVCameraBottomView::actionSelectTime(QPushButton *button)
{
    if (HVCameraBottomViewDelegate *d = delegate())
        d->cameraBottomViewResultSelectWithButton(this, QString(), button);
}
