#include "JNNewCell.h"

#include "MainScreen.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {
// A picture that fills its view, keeping its aspect and cutting the overflow.
class AspectFillLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QPixmap picture = pixmap();
        if (picture.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF filled = QSizeF(picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target((width() - filled.width()) / 2, (height() - filled.height()) / 2, filled.width(),
                            filled.height());
        p.setClipRect(rect());
        p.drawPixmap(target, picture, QRectF(picture.rect()));
    }
};
} // namespace

double JNNewCell::side()
{
    return (MainScreen::width() - 12) / 2.0;
}

JNNewCell::JNNewCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("newCell"));
    const int s = qFloor(side());
    resize(s, s);
    auto *image = new AspectFillLabel(this);
    image->setObjectName(QStringLiteral("newCellImage"));
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->setGeometry(rect());
    m_imageView = image;
}

void JNNewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_imageView)
        m_imageView->setGeometry(rect());
}

void JNNewCell::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void JNNewCell::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tap)
        Q_EMIT tapped();
}
