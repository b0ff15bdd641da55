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
#include <optional>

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

    mutable QMutex m_mutex;
    QVariantList m_mutArrVideoResolution;
    QString m_versonName;
    QVariantList m_mutArrCameraSetting;
    std::optional<HVOptions> m_kdOptions;
    QString m_readAndWrite;
    QVariantList m_mutArrDownload;
    std::optional<QVariantMap> m_mutDicAllSetting;
};
