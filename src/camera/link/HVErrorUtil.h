#pragma once

#include <QString>
#include <QVariantMap>

// Texts for the camera's error codes and error events. "0" means: show nothing.
class HVErrorUtil
{
public:
    HVErrorUtil() = delete;

    // The text for a failed reply's "rval".
    static QString showErrorWithCommend(int rval);
    // The text for a camera event ("type", "param"). A card removal also runs
    // the cache clean-up; removal and insertion are recorded in the settings
    // store under "sd_card_status".
    static QString showErrorWithNotification(const QVariantMap &event);
};
