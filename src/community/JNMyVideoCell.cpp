/*
 * Shows a picture cropped to fill the cell with an optional play icon over it. The full picture is
 * kept, and both setImage and a resize lay the cell out again from it, so repeated resizing costs
 * no quality.
 */
#include "JNMyVideoCell.h"

#include "CommunityArt.h"

#include <QLabel>

JNMyVideoCell::JNMyVideoCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("albumCell"));
    // Taps go to the grid, which finds the cell under them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imageView = new QLabel(this);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    // A palette, not a style sheet: a screenful of cells is made at once.
    m_imageView->setAutoFillBackground(true);
    QPalette dark = m_imageView->palette();
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    m_imageView->setPalette(dark);
    m_playIV = new QLabel(this);
    m_playIV->setObjectName(QStringLiteral("playIV"));
    m_playIV->setPixmap(CommunityArt::imageNamed(QStringLiteral("pxw_play")));
    m_playIV->setScaledContents(true);
    m_playIV->hide();
}

void JNMyVideoCell::setImage(const QPixmap &image)
{
    m_image = image;
    layoutCell();
}

void JNMyVideoCell::setShowsPlay(bool shows)
{
    m_playIV->setVisible(shows);
}

bool JNMyVideoCell::showsPlay() const
{
    // Asks for the icon's own hidden flag; isVisible would be false whenever the cell or a parent
    // is hidden.
    return !m_playIV->isHidden();
}

void JNMyVideoCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCell();
}

void JNMyVideoCell::layoutCell()
{
    m_imageView->setGeometry(rect());
    // With no picture or no area the label is emptied, leaving its dark background.
    m_imageView->setPixmap(m_image.isNull() || size().isEmpty() ? QPixmap()
                                                                : CommunityArt::aspectFill(m_image, size()));
    m_playIV->setGeometry((width() - kPlaySide) / 2, (height() - kPlaySide) / 2, kPlaySide, kPlaySide);
}
