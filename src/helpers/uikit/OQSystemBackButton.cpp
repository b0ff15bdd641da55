/*
 * Builds the button from two child labels, an arrow picture and a word. Both constructors end in
 * the second one, which places the labels and ties the pressed and released signals to
 * updateHighlight, where the arrow's picture and the word's colour are chosen together.
 */
#include "OQSystemBackButton.h"

#include "ImageAssets.h"
#include "Localization.h"
#include "PlatformColors.h"

#include <QLabel>

// Whole inside the button: a child drawn past its parent's edge is cut off here.
OQSystemBackButton::OQSystemBackButton(QWidget *parent)
    : OQSystemBackButton(QSize(60, 44), QRect(1, 22 - 22 / 2, 13, 22), QRect(17, 0, 43, 44), parent)
{
}

OQSystemBackButton::OQSystemBackButton(const QSize &size, const QRect &arrowFrame, const QRect &labelFrame,
                                       QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("backButton"));
    setFixedSize(size);
    m_arrow = new QLabel(this);
    m_arrow->setObjectName(QStringLiteral("backArrow"));
    m_arrow->setGeometry(arrowFrame);
    // The labels let the mouse through; otherwise a press on the arrow or the word would not go
    // straight to the button.
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label = new QLabel(localized("Back"), this);
    m_label->setObjectName(QStringLiteral("backLabel"));
    m_label->setGeometry(labelFrame);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = m_label->font();
    font.setPixelSize(17);
    m_label->setFont(font);
    connect(this, &QAbstractButton::pressed, this, &OQSystemBackButton::updateHighlight);
    connect(this, &QAbstractButton::released, this, &OQSystemBackButton::updateHighlight);
    // The signals come only with a press, so this first call gives the arrow its picture.
    updateHighlight();
}

void OQSystemBackButton::updateHighlight()
{
    // Qt also emits released when a held pointer slides off the button, so the highlight goes out
    // then too.
    const bool down = isDown();
    m_arrow->setPixmap(
        ImageAssets::imageNamed(down ? QStringLiteral("btn_back_pressed") : QStringLiteral("btn_back_normal")));
    // Plain weight also inside a navigation bar, whose own sheet makes its texts bold.
    m_label->setStyleSheet(QStringLiteral("color: %1; font-weight: normal;")
                               .arg(down ? PlatformColors::lightGray().name() : QStringLiteral("white")));
}
