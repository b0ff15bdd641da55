#include "JNSettingAccountTool.h"

#include "Logging.h"
#include "OwnFiles.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
// The record is a few short texts; anything far larger is not one.
constexpr qint64 kMaxBytes = 1 << 20;
const QString kWhat = QStringLiteral("firmware download record");
} // namespace

QString JNSettingAccountTool::filePath()
{
    return QDir(Paths::documents()).filePath(kFileName);
}

std::optional<JNSettingAccount> JNSettingAccountTool::accountInformation()
{
    const QString path = filePath();
    const std::optional<QByteArray> bytes = OwnFiles::read(path, kMaxBytes, lcFirmware, kWhat);
    if (!bytes)
        return std::nullopt;
    QString why;
    std::optional<JNSettingAccount> account = JNSettingAccount::initWithCoder(*bytes, &why);
    // Moved aside: said once, and the next save writes a good one.
    if (!account)
        OwnFiles::setAside(path, why, lcFirmware, kWhat);
    return account;
}

void JNSettingAccountTool::saveAccount(const JNSettingAccount &account)
{
    Paths::ensure(Paths::documents());
    // A save replaces what a link names: whatever stands there but a file of
    // ours is moved aside first.
    OwnFiles::prepare(filePath(), kMaxBytes, lcFirmware, kWhat, OwnFiles::Untrusted::MoveAside);
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(Paths::kOwnerOnly);
    file.write(account.encodeWithCoder());
    file.commit();
}
