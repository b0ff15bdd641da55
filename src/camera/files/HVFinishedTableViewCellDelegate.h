#pragma once

#include <QtGlobal>

class HVFinishedTableViewCell;

// What the finished-download row (a spare view of a higher layer) reports: its
// edit button was tapped; tag is the one its owner gave the button. The file
// browser answers it.
class HVFinishedTableViewCellDelegate
{
public:
    virtual ~HVFinishedTableViewCellDelegate() = default;
    virtual void finishedTableViewCellClickedButtonAtIndex(HVFinishedTableViewCell *cell, qint64 tag) = 0;
};
