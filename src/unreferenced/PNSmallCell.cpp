/*
 * Builds a parentless row cell with a fixed reuse identifier, as wide as the main screen when it
 * is made.
 */
#include "PNSmallCell.h"

#include "MainScreen.h"

PNSmallCell::PNSmallCell(const QString &reuseIdentifier, QWidget *parent) : PNBaseTableViewCell(reuseIdentifier, parent)
{
}

PNSmallCell *PNSmallCell::buildFromNib()
{
    auto *cell = new PNSmallCell(QStringLiteral("reUse"));
    cell->setObjectName(QStringLiteral("PNSmallCell"));
    cell->resize(MainScreen::width(), kRowHeight);
    return cell;
}
