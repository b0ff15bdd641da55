#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

// The square's feed: the carousel items, the video categories, the hot photos
// and two lists no screen shows. Items stay plain JSON objects. A member the
// feed did not carry (or carried with the wrong JSON type) is absent, which
// differs from an empty list: it is left out when the model turns back into a
// dictionary.
class JNFirstSquareProperties : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString code MEMBER m_code)
    Q_PROPERTY(QVariantList indexCarouselData MEMBER m_indexCarouselData)
    Q_PROPERTY(QVariantList picInfoData MEMBER m_picInfoData)
    Q_PROPERTY(QVariantList recommendData MEMBER m_recommendData)
    Q_PROPERTY(QVariantList typeInfoData MEMBER m_typeInfoData)
    Q_PROPERTY(QVariantList videoInfoData MEMBER m_videoInfoData)
public:
    // The code of a reply that went well on the maker's server.
    static inline const QString kSuccessCode = QStringLiteral("20000");

    explicit JNFirstSquareProperties(QObject *parent = nullptr) : QObject(parent) {}

    // The six members of a feed dictionary; anything else is dropped.
    static std::shared_ptr<JNFirstSquareProperties> fromDictionary(const QVariantMap &dictionary);
    // The members the model holds, under their names.
    QVariantMap toDictionary() const;

    QString code() const { return m_code; }
    const QVariantList &indexCarouselData() const { return m_indexCarouselData; }
    const QVariantList &picInfoData() const { return m_picInfoData; }
    const QVariantList &recommendData() const { return m_recommendData; }
    const QVariantList &typeInfoData() const { return m_typeInfoData; }
    const QVariantList &videoInfoData() const { return m_videoInfoData; }
    bool has(const QString &member) const { return m_present.contains(member); }

    // A feed worth keeping: the server said it went well and it carries at
    // least one of the lists the square shows. An error reply is neither.
    bool isCompleteFeed() const;

private:
    QString m_code;
    QVariantList m_indexCarouselData;
    QVariantList m_picInfoData;
    QVariantList m_recommendData;
    QVariantList m_typeInfoData;
    QVariantList m_videoInfoData;
    QStringList m_present;
};
