#pragma once

#include "JNCategoryListViewController.h"

// The category video list the square opens for a category tile: the page's
// "videoInfoData" videos as a paged two-column grid. The creator sets
// requestURLString (categoryURLString of the category) and the title.
class JNSecondBViewController : public JNCategoryListViewController
{
    Q_OBJECT
public:
    static inline const QString kItemsKey = QStringLiteral("videoInfoData");

    explicit JNSecondBViewController(QWidget *parent = nullptr);

    // The first page of a category: the community API's "/video/levelPage"
    // with the category's "typeId".
    static QString categoryURLString(const QString &typeId);
};
