#pragma once

#include <QCborMap>
#include <QCborValue>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <array>
#include <functional>
#include <memory>
#include <optional>

// The square's feed: the carousel items, the video categories, the hot photos
// and two lists no screen shows. Items stay plain JSON objects. A member the
// feed did not carry (or carried with the wrong JSON type) is absent, which
// differs from an empty list: it is left out when the model turns back into a
// dictionary. Main thread (a list read from the cache converts on first read).
class JNFirstSquareProperties : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString code MEMBER m_code)
    Q_PROPERTY(QVariantList indexCarouselData READ indexCarouselData WRITE setIndexCarouselData)
    Q_PROPERTY(QVariantList picInfoData READ picInfoData WRITE setPicInfoData)
    Q_PROPERTY(QVariantList recommendData READ recommendData WRITE setRecommendData)
    Q_PROPERTY(QVariantList typeInfoData READ typeInfoData WRITE setTypeInfoData)
    Q_PROPERTY(QVariantList videoInfoData READ videoInfoData WRITE setVideoInfoData)
public:
    // The code of a reply that went well on the maker's server.
    static inline const QString kSuccessCode = QStringLiteral("20000");

    explicit JNFirstSquareProperties(QObject *parent = nullptr) : QObject(parent) {}

    // The six members of a feed dictionary; anything else is dropped.
    static std::shared_ptr<JNFirstSquareProperties> fromDictionary(const QVariantMap &dictionary);
    // The same from the feed as the cache keeps it. Its lists turn into Qt's
    // values when first read: a cached feed of thousands of hot photos is
    // drawn without converting the ones out of sight.
    static std::shared_ptr<JNFirstSquareProperties> fromCbor(const QCborMap &feed);
    // The members the model holds, under their names.
    QVariantMap toDictionary() const;

    QString code() const { return m_code; }
    const QVariantList &indexCarouselData() const { return list(IndexCarousel); }
    const QVariantList &picInfoData() const { return list(PicInfo); }
    const QVariantList &recommendData() const { return list(Recommend); }
    const QVariantList &typeInfoData() const { return list(TypeInfo); }
    const QVariantList &videoInfoData() const { return list(VideoInfo); }
    // How many hot photos, without reading them.
    qsizetype picInfoCount() const;
    // The hot photos of a cached feed while still unread, as a job for another
    // thread whose result setPicInfoData() takes; empty once they are read.
    std::function<QVariantList()> picInfoReader() const;
    bool has(const QString &member) const { return m_present.contains(member); }

    void setIndexCarouselData(const QVariantList &items) { setList(IndexCarousel, items); }
    void setPicInfoData(const QVariantList &items) { setList(PicInfo, items); }
    void setRecommendData(const QVariantList &items) { setList(Recommend, items); }
    void setTypeInfoData(const QVariantList &items) { setList(TypeInfo, items); }
    void setVideoInfoData(const QVariantList &items) { setList(VideoInfo, items); }

    // A feed worth keeping: the server said it went well and it carries at
    // least one of the lists the square shows. An error reply is neither.
    bool isCompleteFeed() const;

private:
    enum List { IndexCarousel, PicInfo, Recommend, TypeInfo, VideoInfo, ListCount };
    const QVariantList &list(List which) const;
    void setList(List which, const QVariantList &items);

    QString m_code;
    // A list read from the cache stays CBOR until first read (main thread).
    mutable std::array<QVariantList, ListCount> m_lists;
    mutable std::array<std::optional<QCborValue>, ListCount> m_unread;
    QStringList m_present;
};
