#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

// A video item of the community pages: its picture address, title and author.
class JNThumbnailData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString picture MEMBER m_picture)
    Q_PROPERTY(QString works MEMBER m_works)
    Q_PROPERTY(QString author MEMBER m_author)
public:
    explicit JNThumbnailData(QObject *parent = nullptr) : QObject(parent) {}
    // Each key of dict sets the field of that name; other keys are ignored.
    explicit JNThumbnailData(const QVariantMap &dict, QObject *parent = nullptr);
    static std::unique_ptr<JNThumbnailData> thumbnailDataWithDict(const QVariantMap &dict);

    QString picture() const { return m_picture; }
    void setPicture(const QString &picture) { m_picture = picture; }
    QString works() const { return m_works; }
    void setWorks(const QString &works) { m_works = works; }
    QString author() const { return m_author; }
    void setAuthor(const QString &author) { m_author = author; }

private:
    QString m_picture;
    QString m_works;
    QString m_author;
};
