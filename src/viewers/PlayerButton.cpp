/*
 * Paints a flat button from up to three pixmaps, choosing by its pressed and selected state.
 * Selection is the button's own flag, which a click does not change: the owner sets it, and each
 * real change triggers a repaint.
 */
#include "PlayerButton.h"

#include <QPainter>

PlayerButton::PlayerButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
}

void PlayerButton::setImage(const QPixmap &normal, const QPixmap &selected, const QPixmap &highlighted)
{
    m_normal = normal;
    m_selectedImage = selected;
    m_highlighted = highlighted;
    update();
}

void PlayerButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void PlayerButton::paintEvent(QPaintEvent *)
{
    QPixmap image = m_normal;
    // Pressed wins over selected, and a missing image for either falls through to the next choice,
    // ending with the normal one.
    if (isDown() && !m_highlighted.isNull())
        image = m_highlighted;
    else if (m_selected && !m_selectedImage.isNull())
        image = m_selectedImage;
    if (image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Centred at its own size, smaller when the button is smaller.
    const QSize size = image.size().scaled(this->size(), Qt::KeepAspectRatio).boundedTo(image.size());
    // A 50 by 50 image in an 80 by 80 button keeps its size and starts at (15, 15).
    p.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), image);
}
