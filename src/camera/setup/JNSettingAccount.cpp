/*
 * Converts the firmware record to a keyed archive and back, and hands out one shared instance.
 * encodeWithCoder and initWithCoder agree through the magic number, the version and the key
 * strings, so a key changed in one has to change in the other or that field comes back empty.
 */
#include "JNSettingAccount.h"

#include "KeyedArchive.h"

#include <QList>
#include <QPair>

namespace {
constexpr quint32 kArchiveMagic = 0x4A4E5341; // "JNSA"
constexpr quint32 kArchiveVersion = 1;
} // namespace

// The object is created on the first call and never deleted, so the pointer stays good until the
// process ends. C++ makes the creation itself thread-safe, but the fields carry no lock.
JNSettingAccount *JNSettingAccount::accountSingleton()
{
    static JNSettingAccount *account = new JNSettingAccount();
    return account;
}

QByteArray JNSettingAccount::encodeWithCoder() const
{
    const QList<QPair<QString, QString>> keyed = {
        {QStringLiteral("message"), message},
        {QStringLiteral("ID"), ID},
        {QStringLiteral("md5Code"), md5Code},
        {QStringLiteral("downloadTime"), downloadTime},
        {QStringLiteral("downloadPath"), downloadPath},
        {QStringLiteral("foreceUpdate"), foreceUpdate},
        {QStringLiteral("code"), code},
        {QStringLiteral("version"), version},
        {QStringLiteral("needUpdate"), needUpdate},
    };
    return KeyedArchive::write(kArchiveMagic, {kArchiveVersion}, keyed);
}

std::optional<JNSettingAccount> JNSettingAccount::initWithCoder(const QByteArray &data, QString *why)
{
    const auto keyed = KeyedArchive::read<QString>(data, kArchiveMagic, {kArchiveVersion}, why);
    // The reason passed out through why is what JNSettingAccountTool hands on when it moves the
    // file aside.
    if (!keyed)
        return std::nullopt;
    JNSettingAccount account;
    account.message = keyed->value(QStringLiteral("message"));
    account.ID = keyed->value(QStringLiteral("ID"));
    account.md5Code = keyed->value(QStringLiteral("md5Code"));
    account.downloadTime = keyed->value(QStringLiteral("downloadTime"));
    account.downloadPath = keyed->value(QStringLiteral("downloadPath"));
    account.foreceUpdate = keyed->value(QStringLiteral("foreceUpdate"));
    account.code = keyed->value(QStringLiteral("code"));
    account.version = keyed->value(QStringLiteral("version"));
    account.needUpdate = keyed->value(QStringLiteral("needUpdate"));
    return account;
}
