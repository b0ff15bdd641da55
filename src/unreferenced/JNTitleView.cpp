/*
 * Places the title, the more button and its arrow at fixed positions, the last two measured from
 * the screen's right edge, so the bar is expected to span the screen. A change of needButton takes
 * effect when the bar paints, which is where the button and arrow are deleted.
 */
#include "JNTitleView.h"

#include "Localization.h"
#include "MainScreen.h"
#include "PlatformColors.h"
#include "SpareCommunityArt.h"

JNTitleView::JNTitleView(const QString &title, const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("titleView"));
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    const int w = MainScreen::width();

    m_label = new QLabel(title, this);
    m_label->setObjectName(QStringLiteral("titleLabel"));
    m_label->setGeometry(0, 20, 150, 30);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setStyleSheet(
        QStringLiteral("color: white; font-weight: bold; font-size: 15px; background: transparent;"));

    m_moreButton = new QPushButton(localized("sns_more"), this);
    m_moreButton->setObjectName(QStringLiteral("moreButton"));
    // Centres a 50 x 50 touch area on (w - 39, 34): at w = 320 it starts at (256, 9).
    m_moreButton->setGeometry(w - 39 - 25, 34 - 25, 50, 50);
    m_moreButton->setFlat(true);
    // White normally, the light text colour while held.
    m_moreButton->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 12px; border: none; "
                                               "background: transparent; }"
                                               "QPushButton:pressed { color: %1; }")
                                    .arg(PlatformColors::lightTextCss()));

    m_moreImageView = new QLabel(this);
    m_moreImageView->setObjectName(QStringLiteral("moreImageView"));
    m_moreImageView->setGeometry(w - 60, 22, 50, 50);
    m_moreImageView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The arrow overlaps the button, so taps on it must pass through.
    m_moreImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_moreImageView->setStyleSheet(QStringLiteral("background: transparent;"));
    m_moreImageView->setPixmap(SpareCommunityArt::imageNamed(QStringLiteral("pxw_content_more")));
}

void JNTitleView::setLeftTitle(const QString &title)
{
    m_label->setText(title);
}

void JNTitleView::paintEvent(QPaintEvent *event)
{
    // The QPointers turn null on deletion, so later paints delete nothing, and setting needButton
    // back to true restores neither widget.
    if (!m_needButton) {
        delete m_moreButton.data();
        delete m_moreImageView.data();
    }
    QWidget::paintEvent(event);
}
