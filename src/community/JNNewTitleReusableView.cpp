/*
 * Lays out a 44-high strip as wide as the screen from two child widgets, a title and a flat
 * button, and paints one picture itself underneath them.
 */
#include "JNNewTitleReusableView.h"

#include "Localization.h"
#include "MainScreen.h"
#include "PlatformColors.h"
#include "SquareArt.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

JNNewTitleReusableView::JNNewTitleReusableView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hotPhotoHeader"));
    const int w = MainScreen::width();
    resize(w, 44);
    auto *title = new QLabel(localized("sns_hot_photo"), this);
    title->setObjectName(QStringLiteral("hotPhotoTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 17px; background: transparent;"));
    title->setGeometry(4, 0, 150, 44);
    m_title = title;

    auto *more = new QPushButton(localized("sns_more"), this);
    more->setObjectName(QStringLiteral("moreButton"));
    more->setFlat(true);
    more->setFocusPolicy(Qt::NoFocus);
    more->setGeometry(w - 65, 0, 50, 44);
    // The transparent background matters: the button lies over the picture drawn in paintEvent,
    // and an opaque one would hide it.
    more->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: white; "
                                       "font-size: 12px; } QPushButton:pressed { color: %1; }")
                            .arg(PlatformColors::lightTextCss()));
    m_moreButton = more;
}

void JNNewTitleReusableView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Measured from the right edge like the button, so the two overlap: at a width of 320 the
    // button starts at 255 and the picture at 258.
    p.drawPixmap(width() - 62, 11, SquareArt::imageNamed(QStringLiteral("pxw_content_more")));
}
