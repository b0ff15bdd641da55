#include "JNFatherViewController.h"
#include "Clock.h"

#include "CaptiveNetwork.h"
#include "ImageAssets.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "Routes.h"
#include "TouchShield.h"
#include "Window.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>

namespace {
// The camera button: its picture alone, drawn without a style sheet (one is
// parsed and polished for each screen's button, before the square's first
// picture too).
class CameraButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect area = QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, iconSize(), rect());
        // Greyed while it rests after a tap, as the style draws a disabled one.
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        p.drawPixmap(area, icon().pixmap(iconSize(), devicePixelRatio(), mode));
    }
};
} // namespace

JNFatherViewController::JNFatherViewController(QWidget *parent) : ViewController(parent) {}

QImage JNFatherViewController::createImageWithColor(const QColor &color)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

void JNFatherViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (NavigationController *nav = navigationController())
        nav->navigationBar()->setBarColor(QColor(createImageWithColor(QColor(206, 67, 49)).pixel(0, 0)), Qt::white);

    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrolleView"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("scrolleContent"));
    content->resize(MainScreen::width(), MainScreen::height());
    scroll->setWidget(content);
    scroll->setWidgetResizable(false);
    // See-through to the screen's background. Not by a style sheet: every
    // widget of the page would then be polished and drawn through it.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The scroll view fills the screen, kept so by resizeEvent rather than a
    // layout, whose size hints would measure text in a font no text here uses.
    scroll->setGeometry(rect());
    m_scrolleView = scroll;
}

void JNFatherViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    if (m_scrolleView)
        m_scrolleView->setGeometry(rect());
}

void JNFatherViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    StatusBar::setHidden(false);
    // Back from the camera side or the player: portrait again.
    if (auto *window = qobject_cast<Window *>(this->window()); window && window->width() > window->height())
        window->setLandscape(false);
}

QWidget *JNFatherViewController::contentView() const
{
    return m_scrolleView ? m_scrolleView->widget() : nullptr;
}

void JNFatherViewController::setupFootView()
{
    QWidget *content = contentView();
    if (!content)
        return;
    const double w = MainScreen::width();
    const double h = MainScreen::height();
    if (content->height() < h)
        content->resize(content->width(), int(h));

    if (!m_shade) {
        m_shade = new QLabel(content);
        m_shade->setObjectName(QStringLiteral("footShade"));
        m_shade->setScaledContents(true);
        // A top-to-bottom gradient, widened to the window without smoothing
        // (its columns are alike): the label has nothing to scale as it paints.
        m_shade->setPixmap(ImageAssets::imageNamed(QStringLiteral("shade")).scaled(int(w), 60));
    }
    m_shade->setGeometry(QRectF(0, h - 60 - 64, w, 60).toRect());
    m_shade->show();
    m_shade->raise();

    const double s = 49.0 * w / 320.0;
    const QRect buttonFrame = QRectF(w / 2 - s / 2, h - s - 44 - 20, s, s).toRect();
    if (!m_cameraButton) {
        m_cameraButton = new CameraButton(content);
        m_cameraButton->setObjectName(QStringLiteral("cameraButton"));
        m_cameraButton->setFlat(true);
        m_cameraButton->setCursor(Qt::PointingHandCursor);
        connect(m_cameraButton, &QPushButton::clicked, this, [this] { checkupEquipment(m_cameraButton); });
    }
    if (m_cameraButton->icon().isNull() || m_cameraButton->iconSize() != buttonFrame.size()) {
        // Drawn at the size it is shown at (in the screen's pixels): nothing
        // to scale as it paints.
        const qreal ratio = content->devicePixelRatioF();
        QPixmap picture =
            ImageAssets::imageNamed(QStringLiteral("pxw_toolbar_icon@3x.png"), buttonFrame.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        m_cameraButton->setIcon(picture);
    }
    m_cameraButton->setGeometry(buttonFrame);
    m_cameraButton->setIconSize(m_cameraButton->size());
    m_cameraButton->show();
    m_cameraButton->raise();
}

QVariantMap JNFatherViewController::fetchSSIDInfo() const
{
    QVariantMap info;
    for (const QString &name : CaptiveNetwork::supportedInterfaces()) {
        info = CaptiveNetwork::copyCurrentNetworkInfo(name);
        if (!info.isEmpty())
            break;
    }
    return info;
}

QVariantMap JNFatherViewController::checkWifiSID() const
{
    return fetchSSIDInfo();
}

bool JNFatherViewController::isCameraNetwork(const QVariantMap &network)
{
    const QString bssid = network.value(QStringLiteral("BSSID")).toString();
    if (bssid.size() >= 7 && bssid.left(7) == QLatin1String("4:e6:76"))
        return true;
    if (!network.contains(QStringLiteral("SSID")))
        return false;
    const QString ssid = network.value(QStringLiteral("SSID")).toString();
    return ssid.contains(QLatin1String("Q47")) || ssid.contains(QLatin1String("KVPL")) ||
           ssid.contains(QLatin1String("RavaraRivada"));
}

void JNFatherViewController::checkupEquipment(QPushButton *button)
{
    if (button) {
        // One push per tap burst: the button rests for half a second.
        button->setEnabled(false);
        QPointer<QPushButton> guard(button);
        Clock::singleShot(kButtonPauseMs, button, [guard] {
            if (guard)
                guard->setEnabled(true);
        });
    }
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    if (isCameraNetwork(checkWifiSID())) {
        if (ViewController *connect = Routes::create(Route::CameraConnect)) {
            StatusBar::setHidden(true, false);
            nav->pushViewController(connect, true);
            TouchShield::cover(connect);
        }
    } else if (ViewController *guide = Routes::create(Route::CameraNetworkGuide)) {
        nav->pushViewController(guide, true);
        TouchShield::cover(guide);
    }
}
