/*
 * Keeps the camera's settings as a name-to-value dictionary, along with some options and lists,
 * behind one mutex. A reply is reduced to plain values, parsed into pairs and turned into a
 * dictionary that replaces the stored one whole, either at once or through a background job.
 * Background fills are numbered, so an older one that finishes late cannot replace a newer one.
 * Values set while a fill is being read are put on top of its result.
 */
#include "HVManagerCenter.h"
#include "MainThread.h"

#include "Background.h"
#include "HVSettingUtil.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <algorithm>
#include <utility>

HVManagerCenter *HVManagerCenter::sharedValueManager()
{
    // Thread-safe one-time creation; background jobs may be the first to ask.
    static HVManagerCenter *instance = new HVManagerCenter();
    return instance;
}

HVManagerCenter::HVManagerCenter() = default;

namespace {

// What a fill reads from a reply: its text when it carries one, else its
// elements. Plain values only, so that the pool may read them.
struct ReplySource
{
    QByteArray text;
    bool hasText = false;
    QVariantList elements;
    // Kept apart from the elements because an empty list is still a readable reply, while a
    // missing one is not.
    bool isList = false;
};

// Text wins: when the reply carries it, "param" is not looked at. A QString is converted to UTF-8
// so that the parser gets bytes either way.
ReplySource sourceOf(const QVariantMap &reply)
{
    ReplySource source;
    const QVariant text = reply.value(QLatin1String(HVManagerCenter::kReplyTextKey));
    if (text.typeId() == QMetaType::QByteArray || text.typeId() == QMetaType::QString) {
        source.hasText = true;
        source.text = text.typeId() == QMetaType::QByteArray ? text.toByteArray() : text.toString().toUtf8();
        return source;
    }
    const QVariant param = reply.value(QStringLiteral("param"));
    source.isList = param.typeId() == QMetaType::QVariantList || param.typeId() == qMetaTypeId<ParsedJson>();
    if (source.isList)
        source.elements = param.toList();
    return source;
}

// readable must not be null, as the list path writes through it.
HVSettingPairs pairsOf(const ReplySource &source, bool *readable)
{
    if (source.hasText)
        return HVSettingPairList::fromReplyText(source.text, readable);
    *readable = source.isList;
    return HVSettingPairList::fromVariantList(source.elements);
}

} // namespace

HVManagerCenter::ReadSettings HVManagerCenter::dictionaryOf(const HVSettingPairs &pairs, bool readable)
{
    ReadSettings read;
    read.readable = readable;
    for (const HVSettingPair &pair : pairs)
        read.settings.insert(pair.name, pair.value); // a later element of the same name wins
    return read;
}

// The result only tells whether the reply could be read; the store is replaced in both cases.
bool HVManagerCenter::getMutDicALLSetting(const QByteArray &replyText)
{
    bool readable = false;
    fillWithPairs(HVSettingPairList::fromReplyText(replyText, &readable));
    return readable;
}

bool HVManagerCenter::getMutDicALLSetting(const QVariantMap &reply)
{
    bool readable = false;
    fillWithPairs(pairsOf(sourceOf(reply), &readable));
    return readable;
}

void HVManagerCenter::fillWithPairs(const HVSettingPairs &pairs)
{
    // Built before the lock is taken, so readers on other threads wait only for the swap.
    const ReadSettings read = dictionaryOf(pairs, true);
    QMutexLocker lock(&m_mutex);
    replaceLocked(read.settings);
}

// The caller must hold m_mutex. Marking every begun fill as landed cancels those still running:
// with 3 begun and 1 landed, fills 2 and 3 will find themselves outdated. The queued writes then
// have no fill to go into and are dropped.
void HVManagerCenter::replaceLocked(const std::optional<QVariantMap> &settings)
{
    m_mutDicAllSetting = settings;
    m_fillsLanded = m_fillsBegun;
    m_laterWrites.clear();
}

void HVManagerCenter::fillInBackground(const QVariantMap &reply, std::function<void(bool readable)> landed)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    quint64 fill = 0;
    {
        QMutexLocker lock(&m_mutex);
        // Numbers follow the order of the requests, not the order in which the jobs finish.
        fill = ++m_fillsBegun;
    }
    // The store outlives every screen: the fill lands whoever asked for it.
    Background::run(
        QCoreApplication::instance(),
        [source = sourceOf(reply)] {
            bool readable = false;
            const HVSettingPairs pairs = pairsOf(source, &readable);
            return dictionaryOf(pairs, readable);
        },
        [this, fill, landed = std::move(landed)](ReadSettings read) {
            std::optional<QVariantMap> replaced;
            {
                QMutexLocker lock(&m_mutex);
                // If fill 2 lands first, fill 1 fails this test and its settings are discarded.
                if (fill > m_fillsLanded) {
                    // A write carries the number of the newest fill begun when it was made. One
                    // tagged 2 goes into fill 1 as well as fill 2, but one tagged 1 is left out of
                    // fill 2.
                    for (const LaterWrite &write : m_laterWrites) {
                        if (write.fill >= fill)
                            read.settings.insert(write.key, write.value);
                    }
                    // The old dictionary is moved out rather than destroyed here, so the lock is
                    // not held while it is freed.
                    replaced = std::exchange(m_mutDicAllSetting, std::move(read.settings));
                    m_fillsLanded = fill;
                    // Fills begun later need only what was stored after they began.
                    m_laterWrites.erase(std::remove_if(m_laterWrites.begin(), m_laterWrites.end(),
                                                       [fill](const LaterWrite &write) { return write.fill <= fill; }),
                                        m_laterWrites.end());
                }
            }
            // Freeing the pairs it replaced would take as long as reading them.
            if (replaced)
                Background::run([replaced = std::move(replaced)]() mutable { replaced.reset(); });
            // Runs after the lock is released, so the callback may call back into this object
            // without deadlock. It also runs for a fill whose settings were discarded.
            if (landed)
                landed(read.readable);
        });
}

// An absent store and an unknown name both give an invalid QVariant.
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
    // An invalid value is ignored, so this call cannot be used to remove a key.
    if (!value.isValid())
        return;
    HVManagerCenter *self = sharedValueManager();
    QMutexLocker lock(&self->m_mutex);
    // Also while the store is absent: a fill being read will hold it.
    if (self->m_fillsBegun > self->m_fillsLanded)
        self->m_laterWrites.push_back({self->m_fillsBegun, key, value});
    // With no store and no fill under way, the value is not kept anywhere.
    if (self->m_mutDicAllSetting)
        self->m_mutDicAllSetting->insert(key, value);
}

std::optional<QVariantMap> HVManagerCenter::mutDicAllSetting() const
{
    QMutexLocker lock(&m_mutex);
    return m_mutDicAllSetting;
}

// Passing nullopt empties the store and also cancels the fills still being read.
void HVManagerCenter::setMutDicAllSetting(const std::optional<QVariantMap> &settings)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    QMutexLocker lock(&m_mutex);
    replaceLocked(settings);
}

HVOptions HVManagerCenter::kdOptions() const
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_kdOptions)
            return *m_kdOptions;
    }
    // Reached with the lock released, so other callers don't wait for the local read. The result
    // is not stored, so it is read again on each call until setKdOptions() is used.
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

// Like the other list getters, this returns a copy taken under the lock; changing it leaves the
// stored list as it was.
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
