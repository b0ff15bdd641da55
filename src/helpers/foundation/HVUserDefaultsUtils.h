#pragma once

#include <QString>
#include <QVariant>

// Class-level wrapper over the standard user defaults.
class HVUserDefaultsUtils
{
public:
    static void saveValueForKey(const QVariant &value, const QString &key);
    static QVariant valueWithKey(const QString &key); // invalid when missing
    static void removeValueForKey(const QString &key);
    static bool boolValueWithKey(const QString &key);
    static void saveBoolValueWithKey(bool value, const QString &key);
    static void print() {}
};
