/*
 * Draws a video's tile: a 16:9 picture with the title and author below. Filling the cell sets the
 * texts and a placeholder, then asks for the real picture. The uncut picture is kept, so each
 * resize cuts it afresh for the new frame.
 */
#include "JNVideoViewCell.h"

#include "ImageLoader.h"
#include "PlatformColors.h"
#include "WebAddress.h"

#include <QLabel>
#include <QPainter>

JNVideoViewCell::JNVideoViewCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("videoCell"));
    // Taps and drags go to the grid, which tells taps from pulls.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imageView = new QLabel(this);
    m_imageView->setObjectName(QStringLiteral("cellImage"));
    m_work = new QLabel(this);
    m_work->setObjectName(QStringLiteral("cellWork"));
    m_work->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 12px; background: transparent;"));
    m_author = new QLabel(this);
    m_author->setObjectName(QStringLiteral("cellAuthor"));
    m_author->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 10px; background: transparent;")
                                .arg(PlatformColors::lightTextCss()));
}

// At a width of 160 the picture is 90 high, the title's box starts at 92 and the author's at 104.
// The two 19-point boxes overlap by 7, which their transparent backgrounds allow.
void JNVideoViewCell::layoutCell()
{
    const double w = width();
    const double h = w * 9.0 / 16.0;
    m_imageView->setGeometry(QRectF(0, 0, w, h).toRect());
    m_work->setGeometry(QRectF(0, h + 2, w, 19).toRect());
    m_author->setGeometry(QRectF(0, h + 14, w, 19).toRect());
    if (!m_picture.isNull())
        showPicture(m_picture);
}

void JNVideoViewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCell();
}

void JNVideoViewCell::showPicture(const QPixmap &picture)
{
    // Kept before the size check, so a picture given to a cell without a size is drawn at a later
    // layout.
    m_picture = picture;
    const QSize size = m_imageView->size();
    if (size.isEmpty())
        return;
    // Aspect fill, cut to the picture's frame.
    QPixmap frame(size);
    frame.fill(Qt::black);
    QPainter p(&frame);
    // A 400 by 300 picture in a 160 by 90 frame scales to 160 by 120 and is drawn at y = -15,
    // losing 15 rows at top and bottom.
    const QPixmap scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    p.end();
    m_imageView->setPixmap(frame);
}

void JNVideoViewCell::fill(const QVariantMap &item, const QPixmap &placeholder)
{
    m_work->setText(item.value(QStringLiteral("videoName")).toString());
    m_author->setText(item.value(QStringLiteral("videoAuthor")).toString());
    m_address = item.value(QStringLiteral("thumbnailUrl")).toString();
    m_hasPicture = false;
    showPicture(placeholder);
    if (!WebAddress::isWeb(m_address))
        return; // the server's address must be a web one; the placeholder stays
    // The answer carries its own copy of the address, because m_address changes when the cell is
    // filled again.
    const QString address = m_address;
    ImageLoader::shared().load(QUrl(address), this, [this, address](const QImage &image, const QString &) {
        if (address != m_address || image.isNull())
            return; // the cell shows another item meanwhile, or keeps its placeholder
        m_hasPicture = true;
        showPicture(QPixmap::fromImage(image));
    });
}
