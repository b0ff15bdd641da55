#include "JNFirmTipsViewController.h"

#include "Localization.h"

#include <QLabel>

JNFirmTipsViewController::JNFirmTipsViewController(QWidget *parent) : KDBaseViewController(parent)
{
    setObjectName(QStringLiteral("JNFirmTipsViewController"));
}

void JNFirmTipsViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    auto *title = new QLabel(localized(QStringLiteral("camera_firmware_upgrade")), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 20, width() > 0 ? width() : 375, 44);
}
