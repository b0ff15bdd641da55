/*
 * Shows a placeholder at once and replaces it when the web picture arrives, keeping the unscaled
 * picture for later resizes.
 */
#include "JNPicBrowserCell.h"

#include "CommunityArt.h"
#include "ImageLoader.h"
#include "WebAddress.h"

#include <QLabel>

JNPicBrowserCell::JNPicBrowserCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picCell"));
    // Taps and drags go to the grid, which tells taps from pulls.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_buttonImage = new QLabel(this);
    m_buttonImage->setObjectName(QStringLiteral("buttonImage"));
}

void JNPicBrowserCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_buttonImage->setGeometry(rect());
    // Scales again from the kept original, not from the last scaled result, so repeated resizes
    // lose no detail.
    if (!m_picture.isNull())
        showPicture(m_picture);
}

void JNPicBrowserCell::showPicture(const QPixmap &picture)
{
    m_picture = picture;
    // A cell without a size only remembers the picture; resizeEvent draws it later.
    if (!size().isEmpty())
        m_buttonImage->setPixmap(CommunityArt::aspectFill(picture, size()));
}

void JNPicBrowserCell::setPicture(const QString &address, const QPixmap &placeholder)
{
    if (address == m_address && m_hasPicture)
        return;
    m_address = address;
    m_hasPicture = false;
    showPicture(placeholder);
    if (!WebAddress::isWeb(address))
        return; // the placeholder stays
    ImageLoader::shared().load(QUrl(address), this, [this, address](const QImage &image, const QString &) {
        // Drops a late answer for an address the cell no longer has. After a failed load
        // m_hasPicture stays false, so setPicture can try again.
        if (address != m_address || image.isNull())
            return;
        m_hasPicture = true;
        showPicture(QPixmap::fromImage(image));
    });
}
