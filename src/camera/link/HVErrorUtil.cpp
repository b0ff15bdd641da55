/*
 * Turns the camera's failure codes and event maps into display text by fixed comparisons. The
 * lookup by code only picks a text, while the lookup by event also works through CameraLinkHooks:
 * card removal and insertion change the stored state, and the text for CANNOT_ISSUE_PIV depends on
 * a stored setting. Handling the same card event twice therefore repeats its side effects.
 */
#include "HVErrorUtil.h"

#include "CameraLinkHooks.h"
#include "Localization.h"

QString HVErrorUtil::showErrorWithCommend(int rval)
{
    switch (rval) {
    case -1:
        return localized("camera_error_unknow");
    case -3:
        return localized("camera_error_session");
    case -4:
        return localized("camera_error_token");
    // These codes share one literal that does not pass through localized(), so it reads the same
    // in every language.
    case -5:
    case -7:
    case -8:
    case -9:
    case -13:
    case -16:
    case -18:
        return QStringLiteral("error");
    case -17:
        return localized("camera_error_no_more_space");
    case -19:
        return localized("camera_error_no_more_save_space");
    case -27:
        return localized("camera_error_no_sd_card");
    case -30:
        return localized("firm_updateFirmwareFail");
    case -31:
        return localized("camera_error_sd_card_not_support");
    default:
        // -14, -20, -21, -22 and every unlisted code show nothing.
        return QStringLiteral("0");
    }
}

QString HVErrorUtil::showErrorWithNotification(const QVariantMap &event)
{
    const QVariant typeValue = event.value(QStringLiteral("type"));
    // The type is checked rather than converted, so a missing or numeric "type" shows nothing
    // instead of being compared as text.
    if (typeValue.typeId() != QMetaType::QString)
        return QStringLiteral("0");
    const QString type = typeValue.toString();
    if (type == QLatin1String("STORAGE_RUNOUT"))
        return localized("camera_error_no_more_space");
    if (type == QLatin1String("STORAGE_IO_ERROR"))
        return localized("camera_error_save_error");
    if (type == QLatin1String("LOW_SPEED_CARD"))
        return QStringLiteral("0");
    if (type == QLatin1String("MUXER_INDEX_LIMIT"))
        return localized("camera_error_index_limit");
    if (type == QLatin1String("MUXER_FILE_LIMIT"))
        return localized("camera_error_file_limit");
    if (type == QLatin1String("sd_card_status")) {
        const QVariant paramValue = event.value(QStringLiteral("param"));
        // A "param" that is not a string becomes empty, matches neither card state below and
        // leaves the stored status as it was.
        const QString param = paramValue.typeId() == QMetaType::QString ? paramValue.toString() : QString();
        if (param == QLatin1String("remove")) {
            // The clean-up runs before the new status is stored, so a clean-up that reads
            // "sd_card_status" still sees the earlier value.
            CameraLinkHooks::cleanCachesDirIfNeed();
            const QString text = localized("camera_error_sd_card_remove");
            CameraLinkHooks::setSettingValue(QStringLiteral("sd_card_status"), QStringLiteral("remove"));
            return text;
        }
        if (param == QLatin1String("insert")) {
            const QString text = localized("camera_error_sd_card_inserd");
            CameraLinkHooks::setSettingValue(QStringLiteral("sd_card_status"), QStringLiteral("insert"));
            return text;
        }
        return QStringLiteral("0");
    }
    if (type == QLatin1String("CANNOT_ISSUE_PIV")) {
        // Only the exact text "on" selects the first message; a setting missing from the local map
        // reads as an empty string and takes the second.
        if (CameraLinkHooks::settingValue(QStringLiteral("piv_enable")) == QLatin1String("on"))
            return localized("camera_main_piv_failed");
        return localized("camera_error_piv_error");
    }
    if (type == QLatin1String("UNKNOWN_ERROR"))
        return localized("camera_error_unknow");
    if (type == QLatin1String("CARD_NOT_EXIST"))
        return localized("camera_error_sd_card_not_exit");
    if (type == QLatin1String("CARD_SIZE_INVALID"))
        return localized("camera_error_sd_card_not_support");
    return QStringLiteral("0");
}
