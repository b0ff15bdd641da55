/*
 * Moves the firmware record between three forms: the server's JSON map, the object itself, and
 * archive bytes in the user defaults. fromServerRecord does not set downloadedFileName, so that
 * must be filled in separately before a file path can be built or a file verified. store and
 * stored wrap the two archive functions, which have to agree on magic, version and key names.
 * verifyDownloadedFile uses the path and the MD5 held in the record to check the file in the
 * background.
 */
#include "JNSettingProperties.h"

#include "Background.h"
#include "DataMD5.h"
#include "HVFileUtilPlus.h"
#include "HVSettingUtil.h"
#include "JsonModelMapper.h"
#include "KeyedArchive.h"
#include "Logging.h"
#include "UserDefaults.h"

#include <QList>
#include <QPair>
#include <algorithm>
#include <limits>

namespace {

constexpr quint32 kArchiveMagic = 0x4A4E5350; // "JNSP"
constexpr quint32 kArchiveVersion = 1;

// Only a real string passes. A number or null under the key gives an empty text instead of being
// converted.
QString textMember(const QVariantMap &record, const char *key)
{
    const QVariant value = record.value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

JNSettingProperties JNSettingProperties::fromServerRecord(const QVariantMap &record)
{
    JNSettingProperties p;
    // A text code goes through integerValue, so "20000" reads as 20000 and a text without digits
    // as 0.
    const QVariant code = record.value(QStringLiteral("code"));
    // A number that is not a whole one within 64 bits counts as missing.
    const qint64 codeValue = code.typeId() == QMetaType::QString ? HVSettingUtil::integerValue(code.toString())
                                                                 : JsonModelMapper::wholeNumber(code).value_or(0);
    // Clamped before narrowing, so 3000000000 becomes 2147483647 instead of wrapping to a negative
    // number.
    p.code =
        qint32(std::clamp<qint64>(codeValue, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    p.md5Code = textMember(record, "md5Code");
    p.firmwareMemo = textMember(record, "firmwareMemo");
    p.firmwareCode = textMember(record, "firmwareCode");
    p.firmwareUrl = textMember(record, "firmwareUrl");
    p.hardwareCode = textMember(record, "hardwareCode");
    return p;
}

// Each field is stored under its own name, and fromArchivedData looks up the same names. A renamed
// key would no longer match records already stored, and a new field has to be added in both places
// and in operator==.
QByteArray JNSettingProperties::archivedData() const
{
    // Keys in the order the record has always written them.
    const QList<QPair<QString, QVariant>> keyed = {
        {QStringLiteral("md5Code"), md5Code},
        {QStringLiteral("code"), QVariant::fromValue<qint32>(code)},
        {QStringLiteral("firmwareMemo"), firmwareMemo},
        {QStringLiteral("firmwareCode"), firmwareCode},
        {QStringLiteral("firmwareUrl"), firmwareUrl},
        {QStringLiteral("hardwareCode"), hardwareCode},
        {QStringLiteral("downloadedFileName"), downloadedFileName},
    };
    return KeyedArchive::write(kArchiveMagic, {kArchiveVersion}, keyed);
}

std::optional<JNSettingProperties> JNSettingProperties::fromArchivedData(const QByteArray &data, QString *why)
{
    // Only a failed read gives nothing. The field values themselves are not checked here.
    const auto keyed = KeyedArchive::read<QVariant>(data, kArchiveMagic, {kArchiveVersion}, why);
    if (!keyed)
        return std::nullopt;
    JNSettingProperties p;
    auto text = [&](const char *key) { return keyed->value(QLatin1String(key)).toString(); };
    p.md5Code = text("md5Code");
    p.code = keyed->value(QStringLiteral("code")).toInt();
    p.firmwareMemo = text("firmwareMemo");
    p.firmwareCode = text("firmwareCode");
    p.firmwareUrl = text("firmwareUrl");
    p.hardwareCode = text("hardwareCode");
    p.downloadedFileName = text("downloadedFileName");
    return p;
}

std::optional<JNSettingProperties> JNSettingProperties::stored()
{
    UserDefaults &defaults = UserDefaults::standard();
    const QByteArray data = defaults.dataForKey(kUserDefaultsKey);
    // Empty data counts as no record and returns before the archive is read, so a first run logs
    // no warning.
    if (data.isEmpty())
        return std::nullopt;
    QString why;
    // The bytes just read are kept in data, because the removal below is given them along with the
    // key. The warning is logged only when that removal reports success.
    std::optional<JNSettingProperties> record = fromArchivedData(data, &why);
    // Removed, so that it is said once and every later look finds none.
    if (!record && defaults.removeDataIfUnchanged(kUserDefaultsKey, data)) {
        qCWarning(lcFirmware).noquote() << QStringLiteral("firmware record \"%1\" in %2 is damaged (%3): removed; "
                                                          "the next firmware check stores it again")
                                               .arg(kUserDefaultsKey, defaults.fileName(), why);
    }
    return record;
}

void JNSettingProperties::store() const
{
    UserDefaults::standard().setObjectForKey(archivedData(), kUserDefaultsKey);
}

void JNSettingProperties::removeStored()
{
    UserDefaults::standard().removeObjectForKey(kUserDefaultsKey);
}

// Compares all seven fields, so two records that differ only in downloadedFileName are not equal.
bool JNSettingProperties::operator==(const JNSettingProperties &other) const
{
    return code == other.code && md5Code == other.md5Code && firmwareMemo == other.firmwareMemo &&
           firmwareCode == other.firmwareCode && firmwareUrl == other.firmwareUrl &&
           hardwareCode == other.hardwareCode && downloadedFileName == other.downloadedFileName;
}

QString JNSettingProperties::downloadedFilePath() const
{
    // Without a name there is no file, and the folder's own path must not be returned in its
    // place.
    if (downloadedFileName.isEmpty())
        return QString();
    return HVFileUtilPlus::safeChildPath(HVFileUtilPlus::getFilePath(HVFileUtilPlus::kFirmwareFolder),
                                         downloadedFileName);
}

void JNSettingProperties::verifyDownloadedFile(QObject *context, std::function<void(bool whole)> done) const
{
    // An empty MD5 is turned into an empty path, so one test in the worker covers both missing
    // values.
    const QString path = md5Code.isEmpty() ? QString() : downloadedFilePath();
    // Path and MD5 are copied into the lambda, which does not capture this, so the record may be
    // changed or destroyed while the worker runs.
    const QString expected = md5Code;
    // The empty path is tested first, so fileMD5 is not called for it. The comparison is
    // case-sensitive: md5Code must use the same letter case as fileMD5 returns.
    Background::run(
        context, [path, expected] { return !path.isEmpty() && fileMD5(path) == expected; }, std::move(done));
}
