#include "UserDefaults.h"

#include "Logging.h"
#include "OwnFiles.h"
#include "Paths.h"

#include <QDir>
#include <QSettings>

namespace {

// Makes the file fit to be read as ours, before QSettings reads it.
void prepare(const QString &path)
{
    OwnFiles::prepareSettings(path, lcApp, QStringLiteral("user defaults"), OwnFiles::Untrusted::MoveAside);
    OwnFiles::makePrivate(path);
}

// QSettings reads the file again before it writes it: prepared first.
void sync(QSettings &settings)
{
    prepare(settings.fileName());
    settings.sync();
}

} // namespace

UserDefaults &UserDefaults::standard()
{
    static UserDefaults instance;
    return instance;
}

UserDefaults::UserDefaults()
{
    reload();
}

UserDefaults::~UserDefaults() = default;

void UserDefaults::reload()
{
    QMutexLocker lock(&m_mutex);
    // Every value was written through already: the old file is not read
    // again (something else may stand in its place by now).
    m_settings.reset();
    const QString path = QDir(Paths::config()).filePath(QStringLiteral("userdefaults.ini"));
    prepare(path);
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->value(key);
}

void UserDefaults::setObjectForKey(const QVariant &value, const QString &key)
{
    QMutexLocker lock(&m_mutex);
    // The same value again writes nothing: a write-through costs a file
    // replace and its flush to disk (every launch records the same language).
    if (value.isValid() && m_settings->value(key) == value)
        return;
    if (!value.isValid())
        m_settings->remove(key);
    else
        m_settings->setValue(key, value);
    sync(*m_settings);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_settings->remove(key);
    sync(*m_settings);
}

bool UserDefaults::removeDataIfUnchanged(const QString &key, const QByteArray &data)
{
    QMutexLocker lock(&m_mutex);
    if (!m_settings->contains(key) || m_settings->value(key).toByteArray() != data)
        return false;
    m_settings->remove(key);
    sync(*m_settings);
    return true;
}

bool UserDefaults::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->contains(key);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    return objectForKey(key).toString();
}

bool UserDefaults::boolForKey(const QString &key) const
{
    return objectForKey(key).toBool();
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    return objectForKey(key).toLongLong();
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    return objectForKey(key).toByteArray();
}

void UserDefaults::synchronize()
{
    QMutexLocker lock(&m_mutex);
    sync(*m_settings);
}

QString UserDefaults::fileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->fileName();
}
