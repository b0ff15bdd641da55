#include "JNSettingAccountTool.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

QString JNSettingAccountTool::filePath()
{
    return QDir(Paths::documents()).filePath(kFileName);
}

std::optional<JNSettingAccount> JNSettingAccountTool::accountInformation()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The record is a few short texts; anything far larger is not one.
    if (file.size() > (1 << 20))
        return std::nullopt;
    return JNSettingAccount::initWithCoder(file.readAll());
}

void JNSettingAccountTool::saveAccount(const JNSettingAccount &account)
{
    Paths::ensure(Paths::documents());
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(Paths::kOwnerOnly);
    file.write(account.encodeWithCoder());
    file.commit();
}
