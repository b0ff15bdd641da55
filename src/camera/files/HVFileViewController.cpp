#include "HVFileViewController.h"

#include "Localization.h"

#include <QLabel>

HVFileViewController::HVFileViewController(QWidget *parent) : KDBaseViewController(parent)
{
    setObjectName(QStringLiteral("HVFileViewController"));
}

void HVFileViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    auto *title = new QLabel(localized(QStringLiteral("camera_file_title")), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 20, width() > 0 ? width() : 375, 44);
}
