/*
 * Keeps the class name at construction and turns it into a centred label only when the view loads.
 */
#include "CommunityPlaceholderScreen.h"

#include "MainScreen.h"

#include <QLabel>

CommunityPlaceholderScreen::CommunityPlaceholderScreen(const QString &className, const QString &title, QWidget *parent)
    : JNFatherViewController(parent), m_className(className)
{
    setObjectName(className);
    setTitle(title.isEmpty() ? className : title);
}

void CommunityPlaceholderScreen::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    auto *label = new QLabel(m_className, contentView());
    label->setObjectName(QStringLiteral("placeholderClassName"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white; font-size: 17px;"));
    // A strip 40 high, 200 below the top of the content view and as wide as the main screen, so
    // the text is centred across it.
    label->setGeometry(0, 200, MainScreen::width(), 40);
}
