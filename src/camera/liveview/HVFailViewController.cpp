/*
 * Builds a static failure screen and turns its two buttons into moves on the navigation stack.
 * viewDidLoad chooses the message from the flag set by the pusher and places each element below
 * the measured end of the one above. Retrying needs no connection code here: popping to the
 * connect screen makes that screen appear, and its appearance starts the connection. The other
 * button and backPop both leave for the square.
 */
#include "HVFailViewController.h"

#include "CameraScreenArt.h"
#include "CameraSideEvents.h"
#include "HVSendCommandHandler.h"
#include "Localization.h"
#include "NavigationController.h"

#include <QLabel>
#include <QPushButton>

HVFailViewController::HVFailViewController(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("HVFailViewController"));
}

void HVFailViewController::viewDidLoad()
{
    const int w = CameraScreenArt::screenWidth();
    const int h = CameraScreenArt::screenHeight();
    setStyleSheet(QStringLiteral("HVFailViewController { background: rgb(66, 70, 76); }"));

    // Title, message and rule stack from the top, each as tall as its text
    // needs: the message runs to three lines in some languages and widths.
    auto *title = new QLabel(localized("camera_connect_failed_search"), this);
    title->setObjectName(QStringLiteral("failTitleLabel"));
    title->setFont(CameraScreenArt::boldFont(30));
    title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setWordWrap(true);
    // Font and word wrap must be set before this line, because heightForWidth measures with them.
    // The height is at least 50, and more if the text wraps further.
    title->setGeometry(20, 50, w - 40, qMax(50, title->heightForWidth(w - 40)));

    auto *message =
        new QLabel(localized(m_otherConnect ? "camera_connect_failed_by_other" : "camera_connect_failed"), this);
    message->setObjectName(QStringLiteral("failMessageLabel"));
    message->setWordWrap(true);
    message->setFont(CameraScreenArt::systemFont(15));
    message->setStyleSheet(QStringLiteral("color: rgb(177, 178, 180); background: transparent;"));
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. A title at 50 with
    // height 50 ends at 99, so the message starts at 105.
    message->setGeometry(20, title->geometry().bottom() + 6, w - 40, qMax(40, message->heightForWidth(w - 40)));

    auto *rule = new QWidget(this);
    rule->setObjectName(QStringLiteral("failRule"));
    rule->setAttribute(Qt::WA_StyledBackground, true);
    rule->setGeometry(20, message->geometry().bottom() + 11, w - 40, 1);
    rule->setStyleSheet(QStringLiteral("background: rgb(177, 178, 180);"));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("failPicture"));
    const QPixmap image = CameraScreenArt::image(QStringLiteral("fail_link"));
    picture->setPixmap(image);
    picture->setStyleSheet(QStringLiteral("background: transparent;"));
    // Centres the picture unless the texts reach too far down. With a screen height of 667 and an
    // image height of 200 the centred top is 233; with the rule at 155 the lower limit is 175, so
    // 233 holds. An image 400 high would centre at 133 and is moved down to 175.
    const int pictureTop = qMax((h - image.height()) / 2, rule->geometry().bottom() + 20);
    picture->setGeometry((w - image.width()) / 2, pictureTop, image.width(), image.height());

    auto *retry =
        CameraScreenArt::imageButton(localized("camera_connect_failed_again"), QStringLiteral("wrongLef"), this);
    retry->setObjectName(QStringLiteral("failRetryButton"));
    // The two buttons form one centred strip of 2 × 140 without a gap. With a width of 375 this
    // one starts at 47 and the other at 187.
    retry->setGeometry((w - 280) / 2, h - 70, 140, 44);
    connect(retry, &QPushButton::clicked, this, [this] { actionLink(); });

    auto *back =
        CameraScreenArt::imageButton(localized("camera_connect_failed_back_square"), QStringLiteral("wrongRif"), this);
    back->setObjectName(QStringLiteral("failBackButton"));
    back->setGeometry((w - 280) / 2 + 140, h - 70, 140, 44);
    connect(back, &QPushButton::clicked, this, [this] { actionBackTop(); });
}

void HVFailViewController::viewWillAppear(bool)
{
    // The bar is hidden only while this screen shows; viewWillDisappear brings it back for the
    // next one. Both calls need the null check for a screen outside a navigation stack.
    if (navigationController())
        navigationController()->setNavigationBarHiddenAnimated(true, false);
}

void HVFailViewController::viewWillDisappear(bool)
{
    if (navigationController())
        navigationController()->setNavigationBarHiddenAnimated(false, false);
}

void HVFailViewController::actionLink()
{
    // The connect screen sits at position 1 on every road into the camera
    // side; its appearance connects again.
    if (NavigationController *nav = navigationController())
        nav->popToIndexAnimated(1, true);
}

void HVFailViewController::actionBackTop()
{
    CameraSideEvents::leaveToSquare(navigationController());
}

// Goes back the same way as the button, all the way to the square. A plain pop by one would
// uncover the connect screen, which would start connecting again.
void HVFailViewController::backPop(QObject *)
{
    actionBackTop();
}
