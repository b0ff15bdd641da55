#pragma once

#include "JNAccount.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Keeps the account between runs: the archive "OauthAccount.data" in the
// documents folder holds the plain fields, the secret store the token and the
// MAC key. An older archive that still holds the secrets gives them up once:
// they move to the secret store (where there is one) and the archive is
// written again without them.
class JNAccountTool
{
public:
    static QString accountPath();
    static inline const QString kTokenKey = QStringLiteral("OauthAccount/token");
    static inline const QString kMacKeyKey = QStringLiteral("OauthAccount/macKey");

    // Writes the archive and the secrets; done (optional) gets whether both were kept.
    static void saveAccount(const JNAccount &account, QObject *context = nullptr,
                            std::function<void(bool ok)> done = nullptr);
    // The stored account, or nothing when none is stored; later, on the main thread.
    static void accountInformation(QObject *context, std::function<void(std::optional<JNAccount> account)> done);

    // The archive's fields as stored (nothing when missing or unreadable).
    static std::optional<QVariantMap> readArchive();
    static bool writeArchive(const QVariantMap &fields);
};
