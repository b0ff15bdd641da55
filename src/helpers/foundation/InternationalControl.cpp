/*
 * Keeps two things in step: the language name stored in the user defaults and the resource path of
 * that language's string table, held in a mutex-guarded global. initUserLanguage() fills both from
 * the stored name or the system's preference, and setUserlanguage() replaces both.
 */
#include "InternationalControl.h"
#include "AppNames.h"

#include "UserDefaults.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace {
const QString kUserLanguage = DefaultsKey::UserLanguage;
QMutex g_mutex;
QString g_bundle;

void loadBundle(const QString &language)
{
    const QString path = QStringLiteral(":/strings/") + language + QStringLiteral(".json");
    QMutexLocker lock(&g_mutex);
    // "en" gives ":/strings/en.json" if that resource exists; an empty or unknown language clears
    // the earlier path instead of keeping it.
    g_bundle = !language.isEmpty() && QFile::exists(path) ? path : QString();
}
} // namespace

QString InternationalControl::bundle()
{
    QMutexLocker lock(&g_mutex);
    return g_bundle;
}

void InternationalControl::initUserLanguage()
{
    QString language = UserDefaults::standard().stringForKey(kUserLanguage);
    if (language.isEmpty()) {
        const QVariant preferred = UserDefaults::standard().objectForKey(QStringLiteral("AppleLanguages"));
        const QStringList list = preferred.toStringList();
        // The preference may be a list, whose first entry wins, or a single text.
        language = list.isEmpty() ? preferred.toString() : list.first();
        UserDefaults::standard().setObjectForKey(language, kUserLanguage);
        UserDefaults::standard().synchronize();
    }
    loadBundle(language);
}

void InternationalControl::setUserlanguage(const QString &language)
{
    loadBundle(language);
    UserDefaults::standard().setObjectForKey(language, kUserLanguage);
    UserDefaults::standard().synchronize();
}

QString InternationalControl::userLanguage()
{
    return UserDefaults::standard().stringForKey(kUserLanguage);
}
