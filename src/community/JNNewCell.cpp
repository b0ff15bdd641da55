#include "JNNewCell.h"

#include "CommunityArt.h"
#include "MainScreen.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {
// A picture that fills its view, keeping its aspect and cutting the overflow.
// A picture of the view's own size (the placeholders) is drawn as it is;
// another is scaled once for the view's size, not at every paint.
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
        if (picture.size() == size()) {
            p.drawPixmap(0, 0, picture);
            return;
        }
        if (m_filledFrom != picture.cacheKey() || m_filled.size() != size()) {
            m_filled = CommunityArt::aspectFill(picture, size());
            m_filledFrom = picture.cacheKey();
        }
        p.drawPixmap(0, 0, m_filled);
    }

private:
    QPixmap m_filled;
    qint64 m_filledFrom = 0;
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
