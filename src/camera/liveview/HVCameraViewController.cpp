#include "HVCameraViewController.h"

#include "Localization.h"

#include <QLabel>
#include <QVBoxLayout>

HVCameraViewController::HVCameraViewController(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("HVCameraViewController"));
}

void HVCameraViewController::viewDidLoad()
{
    setStyleSheet(QStringLiteral("HVCameraViewController { background: black; }"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(localized("camera_camera"), this);
    label->setObjectName(QStringLiteral("liveViewLabel"));
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
