#include "HVSettingsViewController.h"

#include "Localization.h"

#include <QLabel>

HVSettingsViewController::HVSettingsViewController(QWidget *parent) : KDBaseViewController(parent)
{
    setObjectName(QStringLiteral("HVSettingsViewController"));
}

void HVSettingsViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    auto *title = new QLabel(localized(QStringLiteral("camera_setting_title")), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 20, width() > 0 ? width() : 375, 44);
}
