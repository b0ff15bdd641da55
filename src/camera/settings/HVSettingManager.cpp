/*
 * Keeps the settings rows and a status text behind one mutex. Getters return copies taken under
 * the lock, but the row objects inside the list are shared and not covered by it.
 */
#include "HVSettingManager.h"

#include <QMutexLocker>

HVSettingManager *HVSettingManager::sharedSettingManager()
{
    static HVSettingManager *instance = new HVSettingManager();
    return instance;
}

QList<HVSetting::Ptr> HVSettingManager::arrSetings() const
{
    QMutexLocker lock(&m_mutex);
    return m_arrSetings;
}

void HVSettingManager::setArrSetings(const QList<HVSetting::Ptr> &rows)
{
    QMutexLocker lock(&m_mutex);
    m_arrSetings = rows;
}

QString HVSettingManager::app_status() const
{
    QMutexLocker lock(&m_mutex);
    return m_appStatus;
}

void HVSettingManager::setApp_status(const QString &status)
{
    QMutexLocker lock(&m_mutex);
    m_appStatus = status;
}
