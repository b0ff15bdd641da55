#pragma once

#include "JNCategoryListViewController.h"

// The older twin of the category video list: the same page, grid and player,
// showing the page's "recommendPageData" videos instead of "videoInfoData".
// The creator sets requestURLString and the title before pushing it.
class JNSecondAViewController : public JNCategoryListViewController
{
    Q_OBJECT
public:
    static inline const QString kItemsKey = QStringLiteral("recommendPageData");

    explicit JNSecondAViewController(QWidget *parent = nullptr);
};
