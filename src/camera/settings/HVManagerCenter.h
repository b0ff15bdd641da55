#pragma once

#include "HVJsonPaser.h"
#include "HVOptions.h"
#include "HVSettingPair.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

// The camera's current settings for the whole application: setting name ->
// value as the camera reported it or a screen last set it. Absent until the
// first all-settings reply fills it; each fill replaces it whole. A lock makes
// the few reads and writes from background jobs safe against the main thread.
class HVManagerCenter
{
public:
    static HVManagerCenter *sharedValueManager();

    HVManagerCenter(const HVManagerCenter &) = delete;
    HVManagerCenter &operator=(const HVManagerCenter &) = delete;

    // Replaces the whole dictionary with the pairs of an all-settings reply.
    // Prefer the reply's text: only it keeps the order of the members, and an
    // element's setting is the member the camera listed first. A parsed reply
    // that carries its text under kReplyTextKey is read from that text.
    // False when the reply cannot be read (not the one reader's JSON, or no
    // list under "param"); the store is then filled empty.
    bool getMutDicALLSetting(const QByteArray &replyText);
    bool getMutDicALLSetting(const QVariantMap &reply);
    static constexpr const char *kReplyTextKey = HVJsonPaser::kReplyTextKey;
    void fillWithPairs(const HVSettingPairs &pairs);

    // The same fill with the reply read on the pool, so that a reply of
    // megabytes does not hold the main thread. The store keeps its current
    // pairs until the reply has been read; then they are replaced, and
    // landed(readable) runs on the main thread. Values stored between the
    // reply's arrival and then (a camera event, a set value) came after it:
    // they are stored again over its pairs. A fill that lands after a newer
    // one (or after a whole replacement) changes nothing; landed still runs.
    // Main thread only.
    void fillInBackground(const QVariantMap &reply, std::function<void(bool readable)> landed);

    // The stored value, or an invalid QVariant when the name (or the whole
    // dictionary) is absent.
    static QVariant getValueWithPrama(const QString &name);
    // Stores a value; dropped while the dictionary is absent or for no value.
    static void setValueForKey(const QVariant &value, const QString &key);

    // A copy of the dictionary, or nothing before the first fill.
    std::optional<QVariantMap> mutDicAllSetting() const;
    void setMutDicAllSetting(const std::optional<QVariantMap> &settings);

    // The option lists; the built-in ones until a screen sets its own.
    HVOptions kdOptions() const;
    void setKdOptions(const HVOptions &options);

    QVariantList mutArrDownload() const;
    void setMutArrDownload(const QVariantList &list);
    QVariantList mutArrVideoResolution() const;
    QVariantList mutArrCameraSetting() const;
    QString versonName() const;
    QString readAndWrite() const;

private:
    HVManagerCenter();
    struct ReadSettings
    {
        QVariantMap settings;
        bool readable = false;
    };
    static ReadSettings dictionaryOf(const HVSettingPairs &pairs, bool readable);
    // Replaces the whole dictionary; a fill still being read is then older. Under m_mutex.
    void replaceLocked(const std::optional<QVariantMap> &settings);
    // The value stored since fills began, by the number of the newest then.
    struct LaterWrite
    {
        quint64 fill;
        QString key;
        QVariant value;
    };

    mutable QMutex m_mutex;
    QVariantList m_mutArrVideoResolution;
    QString m_versonName;
    QVariantList m_mutArrCameraSetting;
    std::optional<HVOptions> m_kdOptions;
    QString m_readAndWrite;
    QVariantList m_mutArrDownload;
    std::optional<QVariantMap> m_mutDicAllSetting;
    quint64 m_fillsBegun = 0;  // fills read on the pool, numbered from 1
    quint64 m_fillsLanded = 0; // the newest of them whose pairs were stored, or that a replacement outdated
    std::vector<LaterWrite> m_laterWrites;
};
