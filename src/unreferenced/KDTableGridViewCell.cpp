/*
 * Sets up an empty row that remembers its reuse identifier.
 */
#include "KDTableGridViewCell.h"

KDTableGridViewCell::KDTableGridViewCell(const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier)
{
    setObjectName(QStringLiteral("tableGridViewCell"));
}
