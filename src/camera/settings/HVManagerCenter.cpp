#include "HVManagerCenter.h"
#include "MainThread.h"

#include "HVSettingUtil.h"

#include <QMutexLocker>

HVManagerCenter *HVManagerCenter::sharedValueManager()
{
    // Thread-safe one-time creation; background jobs may be the first to ask.
    static HVManagerCenter *instance = new HVManagerCenter();
    return instance;
}

HVManagerCenter::HVManagerCenter() = default;

bool HVManagerCenter::getMutDicALLSetting(const QByteArray &replyText)
{
    bool readable = false;
    fillWithPairs(HVSettingPairList::fromReplyText(replyText, &readable));
    return readable;
}

bool HVManagerCenter::getMutDicALLSetting(const QVariantMap &reply)
{
    const QVariant text = reply.value(QLatin1String(kReplyTextKey));
    if (text.typeId() == QMetaType::QByteArray || text.typeId() == QMetaType::QString)
        return getMutDicALLSetting(text.typeId() == QMetaType::QByteArray ? text.toByteArray()
                                                                          : text.toString().toUtf8());
    const QVariant param = reply.value(QStringLiteral("param"));
    fillWithPairs(HVSettingPairList::fromVariantList(param.toList()));
    return param.typeId() == QMetaType::QVariantList;
}

void HVManagerCenter::fillWithPairs(const HVSettingPairs &pairs)
{
    QVariantMap settings;
    for (const HVSettingPair &pair : pairs)
        settings.insert(pair.name, pair.value); // a later element of the same name wins
    QMutexLocker lock(&m_mutex);
    m_mutDicAllSetting = settings;
}

QVariant HVManagerCenter::getValueWithPrama(const QString &name)
{
    HVManagerCenter *self = sharedValueManager();
    QMutexLocker lock(&self->m_mutex);
    if (!self->m_mutDicAllSetting)
        return QVariant();
    return self->m_mutDicAllSetting->value(name);
}

void HVManagerCenter::setValueForKey(const QVariant &value, const QString &key)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    if (!value.isValid())
        return;
    HVManagerCenter *self = sharedValueManager();
    QMutexLocker lock(&self->m_mutex);
    if (self->m_mutDicAllSetting)
        self->m_mutDicAllSetting->insert(key, value);
}

std::optional<QVariantMap> HVManagerCenter::mutDicAllSetting() const
{
    QMutexLocker lock(&m_mutex);
    return m_mutDicAllSetting;
}

void HVManagerCenter::setMutDicAllSetting(const std::optional<QVariantMap> &settings)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    QMutexLocker lock(&m_mutex);
    m_mutDicAllSetting = settings;
}

HVOptions HVManagerCenter::kdOptions() const
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_kdOptions)
            return *m_kdOptions;
    }
    return HVSettingUtil::getLocalOptions();
}

void HVManagerCenter::setKdOptions(const HVOptions &options)
{
    QMutexLocker lock(&m_mutex);
    m_kdOptions = options;
}

QVariantList HVManagerCenter::mutArrDownload() const
{
    QMutexLocker lock(&m_mutex);
    return m_mutArrDownload;
}

void HVManagerCenter::setMutArrDownload(const QVariantList &list)
{
    QMutexLocker lock(&m_mutex);
    m_mutArrDownload = list;
}

QVariantList HVManagerCenter::mutArrVideoResolution() const
{
    QMutexLocker lock(&m_mutex);
    return m_mutArrVideoResolution;
}

QVariantList HVManagerCenter::mutArrCameraSetting() const
{
    QMutexLocker lock(&m_mutex);
    return m_mutArrCameraSetting;
}

QString HVManagerCenter::versonName() const
{
    QMutexLocker lock(&m_mutex);
    return m_versonName;
}

QString HVManagerCenter::readAndWrite() const
{
    QMutexLocker lock(&m_mutex);
    return m_readAndWrite;
}
