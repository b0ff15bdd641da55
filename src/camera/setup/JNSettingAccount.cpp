#include "JNSettingAccount.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QPair>

namespace {
constexpr quint32 kArchiveMagic = 0x4A4E5341; // "JNSA"
constexpr quint32 kArchiveVersion = 1;
} // namespace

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
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kArchiveMagic << kArchiveVersion << quint32(keyed.size());
    for (const auto &entry : keyed)
        out << entry.first << entry.second;
    return data;
}

std::optional<JNSettingAccount> JNSettingAccount::initWithCoder(const QByteArray &data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != kArchiveMagic || version != kArchiveVersion || count > 64)
        return std::nullopt;
    QHash<QString, QString> keyed;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QString value;
        in >> key >> value;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        keyed.insert(key, value);
    }
    JNSettingAccount account;
    account.message = keyed.value(QStringLiteral("message"));
    account.ID = keyed.value(QStringLiteral("ID"));
    account.md5Code = keyed.value(QStringLiteral("md5Code"));
    account.downloadTime = keyed.value(QStringLiteral("downloadTime"));
    account.downloadPath = keyed.value(QStringLiteral("downloadPath"));
    account.foreceUpdate = keyed.value(QStringLiteral("foreceUpdate"));
    account.code = keyed.value(QStringLiteral("code"));
    account.version = keyed.value(QStringLiteral("version"));
    account.needUpdate = keyed.value(QStringLiteral("needUpdate"));
    return account;
}
