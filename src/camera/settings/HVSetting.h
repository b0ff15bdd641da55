#pragma once

#include "AppNames.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

// One row of the camera settings list. Rows are shared, not copied: the list in
// HVSettingManager, the settings screen's copy and the setting client's pending
// change all point at the same row object.
class HVSetting
{
public:
    using Ptr = std::shared_ptr<HVSetting>;

    enum Type {
        SectionTitle = 0,
        Choice = 1,
        Switch = 2,
        SubScreen = 3,
        Information = 4,
        FirmwareVersion = 5,
        FindCamera = 6,
        CameraClock = 7,
        FactoryReset = 8,
    };

    HVSetting() = default;
    HVSetting(const QString &name, const QString &value, const QString &param, const QStringList &options, int type);

    QString name;  // shown title
    QString param; // the camera's setting name; empty for section titles
    QString value; // the camera's value text; null when the camera did not report it
    QStringList options;
    bool notSent = false;
    int type = SectionTitle;

    // Builds the whole list from the camera's settings (a copy of the store's
    // dictionary). Also saves the camera's serial number as "last_connected_sn".
    static QList<Ptr> getSettings(const QVariantMap &settings);

    // The value a row of this setting shows for these settings: the reported
    // value with the rows' own rules (low-light support, "hdmi" shown as "off",
    // the firmware part of "sw_version").
    static QString rowValue(const QString &param, const QVariantMap &settings);

    // Whether the AV-output row belongs in the list for these settings.
    static bool hasAvOutput(const QVariantMap &settings);

    static inline const QString &kLastConnectedSerialKey = DefaultsKey::LastConnectedSerial;
};
