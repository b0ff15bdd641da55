/*
 * Looks keys up in per-language tables that are parsed from JSON resources and kept in one
 * process-wide cache behind a mutex. A lookup first settles the language through
 * currentLanguage(), then takes the same mutex again to find or load that language's table. A
 * table once loaded stays cached, so a change of language only changes which table is read.
 */
#include "Localization.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>

// The string tables are compiled into the static core library: register them once.
static void initResources()
{
    // A function-local static runs its initialiser once, even when several threads get here
    // together.
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {
struct Tables
{
    QMutex mutex;
    QString language;
    QHash<QString, QHash<QString, QString>> byLanguage;
};

Tables &tables()
{
    static Tables t;
    return t;
}

QHash<QString, QString> load(const QString &language)
{
    initResources();
    QHash<QString, QString> out;
    QFile file(QStringLiteral(":/strings/%1.json").arg(language));
    // The empty table is cached like a full one, so the file is not tried again and its keys come
    // back as themselves.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QJsonObject obj = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        out.insert(it.key(), it.value().toString());
    return out;
}

QString systemLanguage()
{
    const QLocale locale = QLocale::system();
    return locale.language() == QLocale::Chinese ? QStringLiteral("zh-Hans") : QStringLiteral("en");
}
} // namespace

QString currentLanguage()
{
    Tables &t = tables();
    QMutexLocker lock(&t.mutex);
    // An empty language means none is chosen yet, so setCurrentLanguage() with an empty string
    // brings the system's choice back.
    if (t.language.isEmpty())
        t.language = systemLanguage();
    return t.language;
}

void setCurrentLanguage(const QString &language)
{
    Tables &t = tables();
    QMutexLocker lock(&t.mutex);
    t.language = language;
}

namespace {
// The table of language, read on first use; t's mutex held.
const QHash<QString, QString> &tableLocked(Tables &t, const QString &language)
{
    auto it = t.byLanguage.find(language);
    if (it == t.byLanguage.end())
        it = t.byLanguage.insert(language, load(language));
    return *it;
}
} // namespace

void readCurrentTable()
{
    // Read before the lock below is taken: currentLanguage() locks the same non-recursive mutex
    // and would deadlock under it.
    const QString language = currentLanguage();
    Tables &t = tables();
    QMutexLocker lock(&t.mutex);
    tableLocked(t, language);
}

QString localized(const QString &key)
{
    const QString language = currentLanguage();
    Tables &t = tables();
    QMutexLocker lock(&t.mutex);
    // The reference points into the shared cache, so it is used only while the mutex is held.
    const QHash<QString, QString> &table = tableLocked(t, language);
    const auto found = table.constFind(key);
    if (found != table.constEnd())
        return *found;
    return key;
}
