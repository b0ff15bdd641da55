/*
 * Lays out the top bar with back and settings buttons and the battery readings of camera and
 * phone. The camera's reading has three forms in the same area, a percentage, a cycling charge
 * picture and a full picture, and showCameraBatteryStatus makes one of them visible. A timer
 * started during construction steps the charge picture on independently of that choice. Both
 * buttons end in actionSetting, which gives the delegate the tag that tells them apart.
 */
#include "HVNavView.h"

#include "Clock.h"
#include "CustomColors.h"
#include "Localization.h"
#include "OlderCameraArt.h"
#include "OlderCameraButton.h"

#include <QPixmap>

namespace {
QLabel *makeLabel(QWidget *parent, const QString &name, const QRect &frame, const QString &text, const QFont &font,
                  const QColor &color)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(frame);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    // HexArgb writes the alpha into the style sheet as well; the plain colour name would leave it
    // out.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return label;
}
} // namespace

HVNavView::HVNavView(QWidget *parent) : HVNavView(QRect(0, 0, 320, kHeight), parent) {}

HVNavView::HVNavView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navView"));
    setGeometry(frame);
    build();
}

// One pixel is enough for a plain colour, because the background label stretches its picture to
// its own size.
QImage HVNavView::createImageWithColor(const QColor &color)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Positions are meant for a width of 320 and do not follow the frame given to the constructor.
void HVNavView::build()
{
    auto *background = new QLabel(this);
    background->setObjectName(QStringLiteral("background"));
    background->setGeometry(0, 0, 320, kHeight);
    background->setScaledContents(true);
    background->setPixmap(QPixmap::fromImage(createImageWithColor(QColor(205, 67, 49))));

    auto makeButton = [this](const QString &name, const QRect &frame, const QString &normal, const QString &pressed,
                             int tag) {
        auto *button = new OlderCameraButton(this);
        button->setObjectName(name);
        button->setGeometry(frame);
        button->setBackgroundNames(normal, pressed);
        button->setTag(tag);
        // The clicked signal does not say which button sent it, so the lambda captures the button.
        connect(button, &QPushButton::clicked, this, [this, button] { actionSetting(button); });
        return button;
    };
    m_buttonSetting = makeButton(QStringLiteral("buttonSetting"), QRect(271, 9, 40, 40),
                                 QStringLiteral("setting_oc_bg"), QStringLiteral("setting_bg"), kSettingTag);
    m_buttonBack = makeButton(QStringLiteral("buttonBack"), QRect(10, 9, 40, 40), QStringLiteral("back"),
                              QStringLiteral("back_oc"), kBackTag);

    const QColor grey = CustomColors::customGrayColor();
    makeLabel(this, QStringLiteral("labelCameraTitle"), QRect(82, 5, 60, 15), localized("caera_battery_level"),
              OlderCameraArt::font(Fonts::Face::System, 12), grey);
    m_labelCameraCharge =
        makeLabel(this, QStringLiteral("labelCameraCharge"), QRect(82, 15, 60, 43), QStringLiteral("0%"),
                  OlderCameraArt::font(Fonts::Face::CondensedLight, 24), Qt::white);

    // Must be filled before the first showChargingFrame and before the timer starts, since the
    // timer's step divides by the list's size.
    m_chargeFrames = {QStringLiteral("battery0.png"), QStringLiteral("battery1.png"), QStringLiteral("battery2.png"),
                      QStringLiteral("battery3.png")};
    m_imgViewBattery = new QLabel(this);
    m_imgViewBattery->setObjectName(QStringLiteral("imgViewBattery"));
    // The geometry comes before the first picture, because showChargingFrame asks for an image of
    // the label's current size.
    m_imgViewBattery->setGeometry(100, 30, 24, 14);
    showChargingFrame();
    // The four pictures cycle over 4.0 s from the start, whether shown or not.
    m_chargeTimer = new ClockTimer(this);
    m_chargeTimer->setInterval(kChargeFrameMs);
    connect(m_chargeTimer, &ClockTimer::timeout, this, [this] {
        // Wraps around after the last picture: from frame 3, (3 + 1) % 4 gives 0.
        m_chargeFrame = (m_chargeFrame + 1) % int(m_chargeFrames.size());
        showChargingFrame();
    });
    m_chargeTimer->start();

    m_imgViewBatteryFull = new QLabel(this);
    m_imgViewBatteryFull->setObjectName(QStringLiteral("imgViewBatteryFull"));
    // The same place as the cycling picture, so the full battery appears exactly where the
    // charging one was.
    m_imgViewBatteryFull->setGeometry(100, 30, 24, 14);
    m_imgViewBatteryFull->setPixmap(OlderCameraArt::image(QStringLiteral("battery_full"), QSize(24, 14)));
    m_imgViewBatteryFull->setProperty("imageName", QStringLiteral("battery_full"));

    auto *divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setGeometry(160, 9, 1, 40);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    // A copy, so the title label made below still gets the grey without the halved alpha.
    QColor half = grey;
    half.setAlphaF(0.5);
    palette.setColor(QPalette::Window, half);
    divider->setPalette(palette);

    makeLabel(this, QStringLiteral("labelPhoneTitle"), QRect(178, 5, 60, 15), localized("phone_battery_level"),
              OlderCameraArt::font(Fonts::Face::System, 12), grey);
    m_labelPhoneCharge = makeLabel(this, QStringLiteral("labelPhoneCharge"), QRect(178, 15, 60, 43), QString(),
                                   OlderCameraArt::font(Fonts::Face::CondensedLight, 24), Qt::white);
}

QString HVNavView::chargingFrameName() const
{
    // value() gives an empty name instead of failing when the index is outside the list.
    return m_chargeFrames.value(m_chargeFrame);
}

void HVNavView::showChargingFrame()
{
    m_imgViewBattery->setPixmap(OlderCameraArt::image(chargingFrameName(), m_imgViewBattery->size()));
}

// Status 0 shows the percentage, 1 the cycling picture and 2 the full one. A higher number leaves
// the last display in place.
void HVNavView::showCameraBatteryStatus(unsigned status)
{
    if (status > 2)
        return;
    // All three are set on each call, so the form shown before disappears without being
    // remembered. Status 1, for example, gives 0.0, 1.0 and 0.0.
    OlderCameraArt::setAlpha(m_labelCameraCharge, status == 0 ? 1.0 : 0.0);
    OlderCameraArt::setAlpha(m_imgViewBattery, status == 1 ? 1.0 : 0.0);
    OlderCameraArt::setAlpha(m_imgViewBatteryFull, status == 2 ? 1.0 : 0.0);
}

// Serves both buttons. Without a delegate the press has no effect.
void HVNavView::actionSetting(QPushButton *button)
{
    if (HVNavViewViewDelegate *d = delegate())
        d->navViewButtonIndex(this, button->property("tag").toInt());
}
