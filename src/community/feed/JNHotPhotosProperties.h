#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <optional>

// One page of the hot photos. "picInfoData" is kept as the server sent it: a
// missing key (or one that is not an array) is no list, unlike an empty one.
class JNHotPhotosProperties : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant picInfoData MEMBER m_picInfoData)
public:
    explicit JNHotPhotosProperties(QObject *parent = nullptr) : QObject(parent) {}

    std::optional<QVariantList> picInfoData() const;

private:
    QVariant m_picInfoData;
};
