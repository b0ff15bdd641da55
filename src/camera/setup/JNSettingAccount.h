#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A firmware-account record of eleven texts, kept as a keyed archive in
// "SettingAccount.data" (see JNSettingAccountTool). Nothing in the
// application writes it; a copy placed there is read back as it stands.
class JNSettingAccount
{
public:
    QString message;
    QString ID;
    QString md5Code;
    QString downloadTime;
    QString downloadPath;
    QString foreceUpdate;
    QString code;
    QString version;
    QString needUpdate;
    // Not archived.
    QString hardwareVersion;
    QString firmwareVersion;

    static JNSettingAccount *accountSingleton();

    // Keyed coding: the nine archived fields under their own names; a key
    // missing from an archive leaves its field empty.
    QByteArray encodeWithCoder() const;
    static std::optional<JNSettingAccount> initWithCoder(const QByteArray &data, QString *why = nullptr);
};
