#include "HVPreviewPhotoViewController.h"

#include <QLabel>

HVPreviewPhotoViewController::HVPreviewPhotoViewController(const HVFileManagerObject::Ptr &file, QWidget *parent)
    : KDBaseViewController(parent), m_file(file)
{
    setObjectName(QStringLiteral("HVPreviewPhotoViewController"));
}

void HVPreviewPhotoViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    auto *title = new QLabel(m_file ? m_file->name : QString(), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 20, width() > 0 ? width() : 375, 44);
}
