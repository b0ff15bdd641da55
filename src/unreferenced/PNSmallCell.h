#pragma once

#include "PNBaseTableViewCell.h"

// The row of the date-grouped album: up to four thumbnails side by side.
class PNSmallCell : public PNBaseTableViewCell
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 80;

    explicit PNSmallCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    // What the cell's nib holds: one cell, reused as "reUse", a row high.
    static PNSmallCell *buildFromNib();
};
