/*
 * Static forwards to the one shared UserDefaults object; both save methods call synchronize()
 * right after the store, while the reads and the removal are single calls.
 */
#include "HVUserDefaultsUtils.h"

#include "UserDefaults.h"

void HVUserDefaultsUtils::saveValueForKey(const QVariant &value, const QString &key)
{
    UserDefaults::standard().setObjectForKey(value, key);
    UserDefaults::standard().synchronize();
}

QVariant HVUserDefaultsUtils::valueWithKey(const QString &key)
{
    return UserDefaults::standard().objectForKey(key);
}

void HVUserDefaultsUtils::removeValueForKey(const QString &key)
{
    UserDefaults::standard().removeObjectForKey(key);
}

bool HVUserDefaultsUtils::boolValueWithKey(const QString &key)
{
    return UserDefaults::standard().boolForKey(key);
}

void HVUserDefaultsUtils::saveBoolValueWithKey(bool value, const QString &key)
{
    // The bool goes through the same setter as other values, so both save methods share one set of
    // keys.
    UserDefaults::standard().setObjectForKey(value, key);
    UserDefaults::standard().synchronize();
}
