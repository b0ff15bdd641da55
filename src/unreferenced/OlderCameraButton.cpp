/*
 * Paints a push button by itself, in the order picture, title, border, from fields that the look
 * setters fill. Those setters only store a value and ask for a repaint, so several changes in a
 * row can share one paint. Naming backgrounds drops a given picture, and giving a picture replaces
 * both names.
 */
#include "OlderCameraButton.h"

#include "OlderCameraArt.h"

#include <QPainter>
#include <QPainterPath>

OlderCameraButton::OlderCameraButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void OlderCameraButton::setBackgroundNames(const QString &normal, const QString &pressed)
{
    m_normalName = normal;
    m_pressedName = pressed;
    m_picture = QImage();
    update();
}

void OlderCameraButton::setBackgroundPicture(const QImage &image)
{
    m_picture = image;
    m_normalName = QStringLiteral("<image>");
    m_pressedName.clear();
    update();
}

void OlderCameraButton::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    update();
}

void OlderCameraButton::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void OlderCameraButton::setBorderWidth(double width)
{
    m_borderWidth = width;
    update();
}

void OlderCameraButton::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void OlderCameraButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = rect();
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(r, m_radius, m_radius);
        p.setClipPath(clip);
    }
    // An empty pressed name keeps the normal look while the button is held, which is why a picture
    // given as an image stays visible during a press.
    const bool pressed = isDown() && !m_pressedName.isEmpty();
    if (!m_picture.isNull() && !pressed) {
        p.drawImage(r, m_picture);
    } else {
        const QPixmap face = OlderCameraArt::image(pressed ? m_pressedName : m_normalName, size());
        if (!face.isNull())
            p.drawPixmap(r.toRect(), face);
    }
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(m_titleColor);
        p.drawText(r, Qt::AlignCenter, text());
    }
    if (m_borderWidth > 0) {
        p.setClipping(false);
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        // A pen stroke is centred on its path, so a width of 4 moves the outline in by 2 and the
        // whole stroke stays inside the widget.
        const double inset = m_borderWidth / 2;
        p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
    }
}
