/*
 * Builds a start screen at fixed coordinates for a view 320 wide and leads from it to the connect
 * screen. viewDidLoad creates the children through creatConnectView, which ends by calling
 * resizeEvent itself so that the link button gets its place; later resizes move only that button.
 * A tap on it runs actionLink, which hides the status bar and pushes the next screen.
 */
#include "HVSplashViewController.h"

#include "CustomColors.h"
#include "Localization.h"
#include "NavigationController.h"
#include "OlderCameraArt.h"
#include "OlderCameraButton.h"
#include "Routes.h"

HVSplashViewController::HVSplashViewController(QWidget *parent) : KDBaseViewController(parent)
{
    setObjectName(QStringLiteral("splashScreen"));
}

void HVSplashViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    creatConnectView();
}

void HVSplashViewController::creatConnectView()
{
    const QString backgroundName = QStringLiteral("begin_bg");
    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("backgroundView"));
    // The picture keeps its natural size at the top left corner and does not follow the size of
    // the view.
    const QSize natural = OlderCameraArt::naturalSize(backgroundName);
    m_background->setGeometry(QRect(QPoint(0, 0), natural));
    m_background->setPixmap(OlderCameraArt::image(backgroundName, natural));

    auto makeLabel = [this](const QString &name, const QRect &frame, const QString &text, int size,
                            const QColor &color) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        label->setGeometry(frame);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(OlderCameraArt::font(Fonts::Face::HelveticaBold, size));
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
        return label;
    };
    // Fixed texts of this screen, not localisation keys.
    m_title = makeLabel(QStringLiteral("titleLabel"), QRect(0, 30, 320, 70), QStringLiteral("XX相机"), 45, Qt::white);
    m_motto = makeLabel(QStringLiteral("mottoLabel"), QRect(0, 90, 320, 40), QStringLiteral("所有的美好从这一刻开始"),
                        20, CustomColors::customGrayColor());

    m_link = new OlderCameraButton(this);
    m_link->setObjectName(QStringLiteral("linkButton"));
    m_link->setText(localized("camera_connect_head_label"));
    m_link->setFont(OlderCameraArt::font(Fonts::Face::HelveticaBold, 15));
    m_link->setTitleColor(Qt::white);
    m_link->setBackgroundNames(QStringLiteral("link_camera_bg"), QStringLiteral("link_camera_bg_oc"));
    connect(m_link, &QPushButton::clicked, this, [this] { actionLink(m_link); });
    // A child added to a parent that is already visible stays hidden until it is shown, hence the
    // explicit calls.
    for (QWidget *w : {static_cast<QWidget *>(m_background), static_cast<QWidget *>(m_title),
                       static_cast<QWidget *>(m_motto), static_cast<QWidget *>(m_link)})
        w->show();
    // The button has no geometry yet. The null event places it without reaching the base class.
    resizeEvent(nullptr);
}

void HVSplashViewController::resizeEvent(QResizeEvent *event)
{
    if (event)
        KDBaseViewController::resizeEvent(event);
    // A resize can come before creatConnectView has made the button. With a height of 568 its top
    // edge lies at 508.
    if (m_link)
        m_link->setGeometry(18, height() - kLinkFromBottom, 283, 40);
}

void HVSplashViewController::actionLink(QPushButton *)
{
    // With nowhere to push, the status bar is left as it is too.
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    StatusBar::setHidden(true, true);
    // A new connect screen every time; its arrival starts the connection.
    if (ViewController *connectScreen = Routes::create(Route::CameraConnect))
        nav->pushViewController(connectScreen, true);
}
