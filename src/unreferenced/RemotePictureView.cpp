/*
 * Holds one pixmap, first the placeholder and then the picture that replaces it, and paints
 * whichever is current. A failed load clears just the loading flag.
 */
#include "RemotePictureView.h"

#include "WebImage.h"

#include <QPainter>

RemotePictureView::RemotePictureView(QWidget *parent, Mode mode) : QWidget(parent), m_mode(mode)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RemotePictureView::load(const QString &address, const QPixmap &placeholder)
{
    m_address = address;
    m_picture = placeholder;
    m_loaded = false;
    m_loading = true;
    update();
    WebImage::load(address, this, [this, address](const QImage &image) {
        // An answer for an earlier address is dropped: after loading A and then B, A's picture
        // neither shows nor ends B's loading state.
        if (address != m_address)
            return;
        m_loading = false;
        if (image.isNull())
            return;
        m_picture = QPixmap::fromImage(image);
        m_loaded = true;
        update();
    });
}

void RemotePictureView::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_mode == Stretch) {
        p.drawPixmap(rect(), m_picture);
        return;
    }
    // A 200 x 100 picture in a 100 x 100 view keeps its size and is drawn at x = -50, losing 50 on
    // each side.
    const QPixmap scaled = m_picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.setClipRect(rect());
    p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
}
