/*
 * Stacks a picture label over a title label and turns a left-button press and release into the
 * selected() signal. The labels exist only after setupContent(); pictures given earlier are kept
 * but not put on screen by it.
 */
#include "JNFAQCollectionViewCell.h"

#include <QLabel>
#include <QMouseEvent>

JNFAQCollectionViewCell::JNFAQCollectionViewCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("faqCell"));
    setAutoFillBackground(false);
}

void JNFAQCollectionViewCell::setupContent()
{
    if (m_imageView)
        return;
    m_imageView = new QLabel(this);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setGeometry(kSideMargin, 0, kImageSide, kImageSide);
    m_imageView->setScaledContents(true);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51); font-size: 14px; background: transparent;"));
    // The title spans 68 + 2 * 16 = 100 and ends at 73 + 17 = 90, the item height used by the FAQ
    // grid.
    m_label->setGeometry(0, 73, kImageSide + 2 * kSideMargin, 17);
}

void JNFAQCollectionViewCell::setImages(const QPixmap &image, const QPixmap &highlighted)
{
    m_image = image;
    m_highlightedImage = highlighted;
    // Applies the current state again, so new pictures also show correctly during a press.
    setHighlighted(m_highlighted);
}

void JNFAQCollectionViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    if (m_imageView)
        m_imageView->setPixmap(highlighted && !m_highlightedImage.isNull() ? m_highlightedImage : m_image);
}

void JNFAQCollectionViewCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        setHighlighted(true);
}

void JNFAQCollectionViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_highlighted)
        return;
    // The highlight ends even when the release falls outside the cell, which Qt still delivers to
    // the widget that was pressed. Only a release inside goes on to select.
    setHighlighted(false);
    if (rect().contains(event->position().toPoint()))
        Q_EMIT selected();
}
