#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The base of the date-grouped album's records.
class PNBaseModel
{
public:
    PNBaseModel() = default;
    // The plain initialiser: the dictionary is not read.
    explicit PNBaseModel(const QVariantMap &dictionary) { Q_UNUSED(dictionary); }
    virtual ~PNBaseModel() = default;

    QString pk() const { return m_pk; }
    void setPk(const QString &pk) { m_pk = pk; }

    // One record of class T per dictionary, in order, each made from its dictionary.
    template <typename T> static QList<T> ArrayFromDicArr(const QVariantList &dictionaries)
    {
        QList<T> out;
        out.reserve(dictionaries.size());
        for (const QVariant &dictionary : dictionaries)
            out.append(T(dictionary.toMap()));
        return out;
    }

private:
    QString m_pk;
};
