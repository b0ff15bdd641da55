#include "OQSystemBackButton.h"

#include "ImageAssets.h"
#include "Localization.h"

#include <QLabel>

OQSystemBackButton::OQSystemBackButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("backButton"));
    setFixedSize(60, 44);
    m_arrow = new QLabel(this);
    m_arrow->setObjectName(QStringLiteral("backArrow"));
    // Whole inside the button: a child drawn past its parent's edge is cut off here.
    m_arrow->setGeometry(1, 22 - 22 / 2, 13, 22);
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label = new QLabel(localized("Back"), this);
    m_label->setObjectName(QStringLiteral("backLabel"));
    m_label->setGeometry(17, 0, 43, 44);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = m_label->font();
    font.setPixelSize(17);
    m_label->setFont(font);
    connect(this, &QAbstractButton::pressed, this, &OQSystemBackButton::updateHighlight);
    connect(this, &QAbstractButton::released, this, &OQSystemBackButton::updateHighlight);
    updateHighlight();
}

void OQSystemBackButton::updateHighlight()
{
    const bool down = isDown();
    m_arrow->setPixmap(
        ImageAssets::imageNamed(down ? QStringLiteral("btn_back_pressed") : QStringLiteral("btn_back_normal")));
    m_label->setStyleSheet(down ? QStringLiteral("color: lightgray;") : QStringLiteral("color: white;"));
}
