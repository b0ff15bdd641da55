#include "JNGuidingViewController.h"

#include "Localization.h"
#include "MainScreen.h"

#include <QLabel>

JNGuidingViewController::JNGuidingViewController(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("guideScreen"));
}

void JNGuidingViewController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    setTitle(localized("guide_title"));
    auto *label = new QLabel(localized("guide_join_camera_wifi"), contentView());
    label->setObjectName(QStringLiteral("guideText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white; font-size: 17px;"));
    label->setGeometry(24, 120, MainScreen::width() - 48, 200);
}
