#include "UserDefaults.h"

#include "Paths.h"

#include <QDir>
#include <QSettings>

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
    if (m_settings)
        m_settings->sync();
    m_settings = std::make_unique<QSettings>(QDir(Paths::config()).filePath(QStringLiteral("userdefaults.ini")),
                                             QSettings::IniFormat);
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
    m_settings->sync();
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_settings->remove(key);
    m_settings->sync();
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
    m_settings->sync();
}

QString UserDefaults::fileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->fileName();
}
