/*
 * Keeps one process-wide set of replaceable callbacks behind a mutex, with a fallback for each:
 * clearing the shared disk cache, or a local map of settings. A callback is copied out under the
 * lock and run after the lock is released. Values already written to the local map stay there when
 * a store is installed; they are not handed over to it.
 */
#include "CameraLinkHooks.h"

#include "DiskCache.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
struct Hooks
{
    QMutex mutex;
    CameraLinkHooks::CleanUp cleanUp;
    CameraLinkHooks::SettingGetter getter;
    CameraLinkHooks::SettingSetter setter;
    QHash<QString, QString> localSettings; // used until a store is installed
};

Hooks &hooks()
{
    static Hooks instance;
    return instance;
}
} // namespace

namespace CameraLinkHooks {

void setCacheCleanUp(CleanUp cleanUp)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().cleanUp = std::move(cleanUp);
}

void setSettingsStore(SettingGetter getter, SettingSetter setter)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().getter = std::move(getter);
    hooks().setter = std::move(setter);
}

void resetToDefaults()
{
    QMutexLocker lock(&hooks().mutex);
    hooks().cleanUp = nullptr;
    hooks().getter = nullptr;
    hooks().setter = nullptr;
    hooks().localSettings.clear();
}

void cleanCachesDirIfNeed()
{
    // QMutex is not recursive by default, so a clean-up run under the lock would deadlock as soon
    // as it called back into these functions.
    CleanUp cleanUp;
    {
        QMutexLocker lock(&hooks().mutex);
        cleanUp = hooks().cleanUp;
    }
    if (cleanUp)
        cleanUp();
    else
        DiskCache::shared().clear();
}

QString settingValue(const QString &name)
{
    SettingGetter getter;
    {
        QMutexLocker lock(&hooks().mutex);
        if (!hooks().getter)
            return hooks().localSettings.value(name);
        getter = hooks().getter;
    }
    return getter(name);
}

void setSettingValue(const QString &name, const QString &value)
{
    SettingSetter setter;
    {
        QMutexLocker lock(&hooks().mutex);
        if (!hooks().setter) {
            hooks().localSettings.insert(name, value);
            return;
        }
        setter = hooks().setter;
    }
    setter(name, value);
}

} // namespace CameraLinkHooks
