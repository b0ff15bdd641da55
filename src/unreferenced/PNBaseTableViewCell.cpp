/*
 * Gives a table row a single child, the content view, and stretches it over the row at each
 * resize.
 */
#include "PNBaseTableViewCell.h"

PNBaseTableViewCell::PNBaseTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier), m_contentView(new QWidget(this))
{
    m_contentView->setObjectName(QStringLiteral("contentView"));
}

void PNBaseTableViewCell::resizeEvent(QResizeEvent *)
{
    m_contentView->setGeometry(rect());
}
