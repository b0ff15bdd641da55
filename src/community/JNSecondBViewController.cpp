#include "JNSecondBViewController.h"

#include "Endpoints.h"

#include <QUrl>

JNSecondBViewController::JNSecondBViewController(QWidget *parent) : JNCategoryListViewController(kItemsKey, parent)
{
    setObjectName(QStringLiteral("categoryList"));
}

QString JNSecondBViewController::categoryURLString(const QString &typeId)
{
    // The id comes from the feed: encoded, so it stays one query value.
    return Endpoints::communityApiBase() + QStringLiteral("/video/levelPage?typeId=") +
           QString::fromLatin1(QUrl::toPercentEncoding(typeId));
}
