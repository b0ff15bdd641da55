/*
 * Shows a loaded picture only when its path still matches the view's, and reports whether it was
 * applied.
 */
#include "HVThumbImageView.h"

#include <QPixmap>

HVThumbImageView::HVThumbImageView(QWidget *parent) : QLabel(parent), m_path(QStringLiteral(""))
{
    setScaledContents(true);
}

bool HVThumbImageView::applyImageForPath(const QImage &image, const QString &picturePath)
{
    if (picturePath != m_path || image.isNull())
        return false;
    setPixmap(QPixmap::fromImage(image));
    return true;
}
