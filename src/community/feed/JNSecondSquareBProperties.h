#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <optional>

// One page of a category list from the community server. Each list is kept as
// the server sent it: a missing key (or one that is not an array) is no list,
// which differs from an empty one.
class JNSecondSquareBProperties : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant videoInfoData MEMBER m_videoInfoData)
    Q_PROPERTY(QVariant recommendPageData MEMBER m_recommendPageData)
public:
    explicit JNSecondSquareBProperties(QObject *parent = nullptr) : QObject(parent) {}

    // The page's items under key ("videoInfoData" or "recommendPageData").
    std::optional<QVariantList> items(const QString &key) const;

private:
    QVariant m_videoInfoData;
    QVariant m_recommendPageData;
};
