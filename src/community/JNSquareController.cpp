#include "JNSquareController.h"

#include "Localization.h"
#include "MainScreen.h"

#include <QLabel>

JNSquareController::JNSquareController(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("squareScreen"));
}

void JNSquareController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    setTitle(localized("square_title"));
    auto *label = new QLabel(localized("square_welcome"), contentView());
    label->setObjectName(QStringLiteral("squareText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white; font-size: 17px;"));
    label->setGeometry(24, 160, MainScreen::width() - 48, 120);
    setupFootView();
}
