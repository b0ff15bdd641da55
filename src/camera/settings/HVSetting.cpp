/*
 * Turns the camera's reported settings into the rows of the settings list. Row values come from
 * the map passed in, but low-light support and the choice of resolution list are read from
 * HVManagerCenter, so the store must be filled before the list is built. rowValue is also what
 * HVSettingClient uses to put a row back, so both paths show a setting the same way. Building the
 * list also writes the serial number to the user defaults.
 */
#include "HVSetting.h"

#include "HVManagerCenter.h"
#include "HVSettingUtil.h"
#include "Localization.h"
#include "UserDefaults.h"

namespace {

// A name that is not in the map gives a null text, while one reported as empty gives an empty,
// non-null text. getSettings relies on that difference for the serial number.
QString reported(const QVariantMap &settings, const QString &name)
{
    const auto it = settings.constFind(name);
    return it == settings.constEnd() ? QString() : it.value().toString();
}

// Reads the live store, not the map being shown. An absent name gives a null text, which equals
// none of the words compared below.
QString storeText(const char *name)
{
    return HVManagerCenter::getValueWithPrama(QLatin1String(name)).toString();
}

} // namespace

HVSetting::HVSetting(const QString &name_, const QString &value_, const QString &param_, const QStringList &options_,
                     int type_)
    : name(name_), param(param_), value(value_), options(options_), type(type_)
{
}

QString HVSetting::rowValue(const QString &param, const QVariantMap &settings)
{
    // A camera without low-light support shows the row as off, whatever value it reports for the
    // setting itself.
    if (param == QLatin1String("auto_low_light") && storeText("support_auto_low_light") == QLatin1String("off"))
        return QStringLiteral("off");
    if (param == QLatin1String("video_output_dev_type")) {
        const QString v = reported(settings, param);
        // Only "hdmi" is rewritten; "tv" and any other value pass through unchanged.
        return v == QLatin1String("hdmi") ? QStringLiteral("off") : v;
    }
    if (param == QLatin1String("sw_version")) {
        const QString v = reported(settings, param);
        // A reported "M_1.2.0_45" becomes "1.2.0", while an unreported version stays null.
        return v.isNull() ? v : HVSettingUtil::getSWVersion(v);
    }
    return reported(settings, param);
}

bool HVSetting::hasAvOutput(const QVariantMap &settings)
{
    // For "HW1,22" the digits and commas left are "1,22", the last part is "22", and the test
    // below passes. A missing hardware version reads as 0 and hides the row.
    const qint64 hardware =
        HVSettingUtil::integerValue(HVSettingUtil::getHWVersion(reported(settings, QStringLiteral("hw_version"))));
    // Not the dotted-version compare: this one orders digit runs by value and
    // treats any other text as text, as the row has always done.
    const QString firmware = HVSettingUtil::getSWVersion(reported(settings, QStringLiteral("sw_version")));
    // The firmware must be strictly newer: "1.0.0" fails and "1.0.1" passes. A missing firmware
    // text sorts before "1.0.0", so it fails too.
    return hardware >= 22 && HVSettingUtil::compareNumeric(QStringLiteral("1.0.0"), firmware) < 0;
}

QList<HVSetting::Ptr> HVSetting::getSettings(const QVariantMap &settings)
{
    // One copy is taken for the whole build, so all rows draw on the same option set even if
    // another is stored meanwhile.
    const HVOptions o = HVManagerCenter::sharedValueManager()->kdOptions();
    QList<Ptr> rows;
    auto title = [&](const char *key) {
        rows.append(std::make_shared<HVSetting>(localized(key), QStringLiteral(""), QStringLiteral(""), QStringList(),
                                                SectionTitle));
    };
    auto row = [&](const char *key, const char *param, const QStringList &options, int type) {
        const QString p = QLatin1String(param);
        rows.append(std::make_shared<HVSetting>(localized(key), rowValue(p, settings), p, options, type));
    };
    // For rows with no camera value to show. Their value is empty but not null, so they do not
    // look like a setting the camera failed to report.
    auto fixed = [&](const char *key, const char *param, int type) {
        rows.append(
            std::make_shared<HVSetting>(localized(key), QStringLiteral(""), QLatin1String(param), QStringList(), type));
    };

    title("setting_video");
    row("setting_video_quality", "video_quality", o.video_quality, Choice);
    row("setting_video_time_stamp", "video_stamp", o.video_stamp, Choice);
    // Only an exact "PAL" selects the second list; a missing or different standard falls back to
    // the first.
    row("setting_video_resolution", "video_resolution",
        storeText("video_standard") == QLatin1String("PAL") ? o.video_resolution_pal : o.video_resolution, Choice);
    row("setting_video_standard", "video_standard", o.video_standard, Choice);
    row("setting_meter_mode", "meter_mode", o.meter_mode, Choice);

    title("setting_photo");
    row("setting_photo_size", "photo_size", o.photo_size, Choice);
    row("setting_capture_default_mode", "capture_default_mode", o.capture_default_mode, Choice);
    row("setting_system_default_mode", "system_default_mode", o.system_default_mode, Choice);
    row("setting_photo_stamp", "photo_stamp", o.photo_stamp, Choice);

    title("setting_camera");
    row("setting_preview_status", "preview_status", o.preview_status, Switch);
    row("setting_auto_low_light", "auto_low_light", o.auto_low_light, Switch);
    row("setting_loop_record", "loop_record", o.loop_record, Switch);
    row("setting_warp_enable", "warp_enable", o.warp_enable, Switch);
    row("setting_start_wifi_while_booted", "start_wifi_while_booted", o.start_wifi_while_booted, Switch);
    // The row carries the name "video_output_dev_type" but offers the on/off list of
    // video_output_status, because it is shown as a switch rather than a choice of outputs.
    if (hasAvOutput(settings))
        row("setting_av_output", "video_output_dev_type", o.video_output_status, Switch);
    row("setting_buzzer_volume", "buzzer_volume", o.buzzer_volume, Choice);
    fixed("setting_wifi", "wifi_setting", SubScreen);
    row("setting_led_mode", "led_mode", o.led_mode, Choice);
    row("setting_camera_clock", "camera_clock", QStringList(), CameraClock);
    row("setting_auto_power_off", "auto_power_off", o.auto_power_off, Choice);

    title("setting_device");
    row("setting_hw_version", "hw_version", QStringList(), Information);
    // This row must be the last one added when the serial is read back from the list just below.
    row("setting_serial_number", "serial_number", QStringList(), Information);
    // The background firmware request asks for the newest firmware of this camera.
    const QString serial = rows.constLast()->value;
    // A null serial means the camera reported none, so the one saved from an earlier camera is
    // removed instead of being kept as if it were current.
    if (serial.isNull())
        UserDefaults::standard().removeObjectForKey(kLastConnectedSerialKey);
    else
        UserDefaults::standard().setObjectForKey(serial, kLastConnectedSerialKey);
    row("setting_sw_version", "sw_version", QStringList(), FirmwareVersion);
    fixed("setting_sdcard", "sdcard_setting", SubScreen);
    row("setting_buzzer_ring", "buzzer_ring", o.restore_factory_settings, FindCamera);
    row("setting_restore_factory_settings", "restore_factory_settings", o.restore_factory_settings, FactoryReset);
    return rows;
}
