#pragma once

#include "PNBaseModel.h"

#include <QMetaType>

// One photo of the date-grouped album: the camera file's name, its camera path
// and the listing's time text, whose first ten characters name the day.
class Photo : public PNBaseModel
{
public:
    Photo() = default;
    // The same as initWithData.
    explicit Photo(const QVariantMap &dictionary) { initWithData(dictionary); }

    // Reads "name", "path", "time", "width" and "height"; a missing key leaves
    // a text empty and a number 0.
    void initWithData(const QVariantMap &data);
    // Another photo's five values.
    void initWithData(const Photo &other);
    // The photo as the keys initWithData reads.
    QVariantMap toMap() const;

    // A day record's element: a Photo or a dictionary of its keys.
    static Photo fromVariant(const QVariant &value);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    QString time() const { return m_time; }
    void setTime(const QString &time) { m_time = time; }
    float width() const { return m_width; }
    void setWidth(float width) { m_width = width; }
    float height() const { return m_height; }
    void setHeight(float height) { m_height = height; }

    // The day the photo belongs to: the first ten characters of its time.
    QString day() const { return m_time.left(10); }

    bool operator==(const Photo &other) const
    {
        return m_name == other.m_name && m_path == other.m_path && m_time == other.m_time && m_width == other.m_width &&
               m_height == other.m_height;
    }

private:
    QString m_name;
    QString m_path;
    QString m_time;
    float m_width = 0;
    float m_height = 0;
};

Q_DECLARE_METATYPE(Photo)
