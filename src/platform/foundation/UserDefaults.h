#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

// The user-defaults store: an INI file in the config folder. Safe to call from
// any thread; values are written through at once.
class UserDefaults
{
public:
    static UserDefaults &standard();

    QVariant objectForKey(const QString &key) const;
    void setObjectForKey(const QVariant &value, const QString &key);
    void removeObjectForKey(const QString &key);
    // Removes key only while dataForKey() still reads data (a damaged record,
    // say, that another thread may have replaced meanwhile); true when removed.
    bool removeDataIfUnchanged(const QString &key, const QByteArray &data);
    bool contains(const QString &key) const;

    QString stringForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;

    void synchronize();
    QString fileName() const;

    // Reopens the file (after ZORVIK_HOME changed, in tests).
    void reload();

private:
    UserDefaults();
    ~UserDefaults();
    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
