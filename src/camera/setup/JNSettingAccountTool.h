#pragma once

#include "JNSettingAccount.h"

#include <optional>

// Reads and writes the firmware-account archive "SettingAccount.data" in the
// documents folder.
class JNSettingAccountTool
{
public:
    static inline const QString kFileName = QStringLiteral("SettingAccount.data");

    // The stored record, or nothing when the file is missing or unreadable.
    static std::optional<JNSettingAccount> accountInformation();
    // Replaces the file with the record; the outcome is not reported.
    static void saveAccount(const JNSettingAccount &account);

    static QString filePath();
};
