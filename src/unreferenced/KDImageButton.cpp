/*
 * Stacks the parts of a thumbnail cell as children at fixed positions for a 100 x 100 button.
 * Creation order sets the stacking: video mark, then white overlay, then tick, so the tick stays
 * visible above the overlay.
 */
#include "KDImageButton.h"

#include "OlderCameraArt.h"

KDImageButton::KDImageButton(const QRect &frame, QWidget *parent) : OlderCameraButton(parent)
{
    setObjectName(QStringLiteral("imageButton"));
    setGeometry(frame);

    m_imgViewVideo = new QLabel(this);
    m_imgViewVideo->setObjectName(QStringLiteral("imgViewVideo"));
    m_imgViewVideo->setGeometry(21, 21, 58, 58);
    m_imgViewVideo->setScaledContents(true);
    m_imgViewVideo->setAttribute(Qt::WA_TransparentForMouseEvents);

    // A child of the mark, so it hides with it and its coordinates count from the mark's corner: y
    // = 30 here is 51 in the button.
    m_labelTime = new QLabel(m_imgViewVideo);
    m_labelTime->setObjectName(QStringLiteral("labelTime"));
    m_labelTime->setGeometry(0, 30, 58, 30);
    m_labelTime->setAlignment(Qt::AlignCenter);
    m_labelTime->setFont(OlderCameraArt::font(Fonts::Face::System, 13));
    m_labelTime->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    m_viewSelect = new QWidget(this);
    m_viewSelect->setObjectName(QStringLiteral("viewSelect"));
    m_viewSelect->setGeometry(0, 0, 100, 100);
    // Without this a plain child widget would not paint its white palette background.
    m_viewSelect->setAutoFillBackground(true);
    QPalette palette = m_viewSelect->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_viewSelect->setPalette(palette);
    OlderCameraArt::setAlpha(m_viewSelect, 0.0);
    // Never takes touches, whatever its alpha: taps belong to the button.
    m_viewSelect->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_imgViewSelect = new QLabel(this);
    m_imgViewSelect->setObjectName(QStringLiteral("imgViewSelect"));
    m_imgViewSelect->setGeometry(63, 63, 32, 32);
    m_imgViewSelect->setPixmap(OlderCameraArt::image(QStringLiteral("photoSelect_bg"), QSize(32, 32)));
    // Records the picture's name, which a pixmap does not carry.
    m_imgViewSelect->setProperty("imageName", QStringLiteral("photoSelect_bg"));
    OlderCameraArt::setAlpha(m_imgViewSelect, 0.0);
}
