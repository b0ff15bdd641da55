#include "HVConnecViewController.h"

#include "Localization.h"

#include <QLabel>
#include <QVBoxLayout>

HVConnecViewController::HVConnecViewController(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("connectScreen"));
}

void HVConnecViewController::viewDidLoad()
{
    setTitle(localized("connect_title"));
    setStyleSheet(QStringLiteral("background: black; color: white;"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(localized("connect_camera_found"), this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
}
