#pragma once

#include "HVSetting.h"

#include <QList>
#include <QMutex>
#include <QString>

// The one holder of the settings rows built from the store.
class HVSettingManager
{
public:
    static HVSettingManager *sharedSettingManager();

    HVSettingManager(const HVSettingManager &) = delete;
    HVSettingManager &operator=(const HVSettingManager &) = delete;

    // The list holds the rows themselves: a change to a row is seen by every
    // list that holds it.
    QList<HVSetting::Ptr> arrSetings() const;
    void setArrSetings(const QList<HVSetting::Ptr> &rows);

    QString app_status() const;
    void setApp_status(const QString &status);

private:
    HVSettingManager() = default;

    mutable QMutex m_mutex;
    QString m_appStatus;
    QList<HVSetting::Ptr> m_arrSetings;
};
