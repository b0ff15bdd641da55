/*
 * Ties setting names to the struct's members through one table of member pointers. Lookup by name,
 * the list of names and the comparison all walk that table. A member added to the struct but not
 * to the table is therefore never found by name, never listed and ignored when two objects are
 * compared.
 */
#include "HVAllSettingObject.h"

#include <QHash>

namespace {

using TextMember = QString HVAllSettingObject::*;

// The member pointer belongs to no object; it is applied to one with ->* or .* when used.
struct NamedField
{
    const char *name;
    TextMember member;
};

// The order here is also the order of fieldNames().
const NamedField kFields[] = {
    {"camera_clock", &HVAllSettingObject::camera_clock},
    {"video_standard", &HVAllSettingObject::video_standard},
    {"app_status", &HVAllSettingObject::app_status},
    {"stream_out_type", &HVAllSettingObject::stream_out_type},
    {"save_low_resolution_clip", &HVAllSettingObject::save_low_resolution_clip},
    {"video_resolution", &HVAllSettingObject::video_resolution},
    {"video_stamp", &HVAllSettingObject::video_stamp},
    {"video_quality", &HVAllSettingObject::video_quality},
    {"timelapse_video", &HVAllSettingObject::timelapse_video},
    {"capture_mode", &HVAllSettingObject::capture_mode},
    {"photo_size", &HVAllSettingObject::photo_size},
    {"photo_stamp", &HVAllSettingObject::photo_stamp},
    {"photo_quality", &HVAllSettingObject::photo_quality},
    {"timelapse_photo", &HVAllSettingObject::timelapse_photo},
    {"preview_status", &HVAllSettingObject::preview_status},
    {"buzzer_volume", &HVAllSettingObject::buzzer_volume},
    {"buzzer_ring", &HVAllSettingObject::buzzer_ring},
    {"capture_default_mode", &HVAllSettingObject::capture_default_mode},
    {"precise_cont_time", &HVAllSettingObject::precise_cont_time},
    {"burst_capture_number", &HVAllSettingObject::burst_capture_number},
    {"restore_factory_settings", &HVAllSettingObject::restore_factory_settings},
    {"led_mode", &HVAllSettingObject::led_mode},
    {"precise_cont_capturing", &HVAllSettingObject::precise_cont_capturing},
    {"dev_reboot", &HVAllSettingObject::dev_reboot},
    {"dev_shutdown", &HVAllSettingObject::dev_shutdown},
    {"meter_mode", &HVAllSettingObject::meter_mode},
    {"sd_card_status", &HVAllSettingObject::sd_card_status},
    {"usb_storage_enable", &HVAllSettingObject::usb_storage_enable},
    {"video_output_dev_type", &HVAllSettingObject::video_output_dev_type},
    {"sw_version", &HVAllSettingObject::sw_version},
    {"hw_version", &HVAllSettingObject::hw_version},
    {"piv_enable", &HVAllSettingObject::piv_enable},
    {"dual_stream_status", &HVAllSettingObject::dual_stream_status},
    {"auto_low_light", &HVAllSettingObject::auto_low_light},
    {"loop_record", &HVAllSettingObject::loop_record},
    {"warp_enable", &HVAllSettingObject::warp_enable},
    {"auto_power_off", &HVAllSettingObject::auto_power_off},
    {"start_wifi_while_booted", &HVAllSettingObject::start_wifi_while_booted},
    {"video_av_status", &HVAllSettingObject::video_av_status},
    {"system_mode", &HVAllSettingObject::system_mode},
};

} // namespace

// The result points into this object, so it is valid only as long as the object is, and writing
// through it changes the field. The match is exact and case-sensitive.
QString *HVAllSettingObject::fieldForSetting(const QString &settingName)
{
    // This name is in the table for the list and the comparison, so it must be turned away before
    // the scan would find it.
    if (settingName == QLatin1String("video_av_status"))
        return nullptr;
    for (const NamedField &field : kFields) {
        if (settingName == QLatin1String(field.name))
            return &(this->*field.member);
    }
    return nullptr;
}

// The list includes "video_av_status", so a name from here can still get nullptr from
// fieldForSetting().
QStringList HVAllSettingObject::fieldNames()
{
    QStringList names;
    for (const NamedField &field : kFields)
        names.append(QLatin1String(field.name));
    return names;
}

bool HVAllSettingObject::operator==(const HVAllSettingObject &other) const
{
    for (const NamedField &field : kFields) {
        const QString &mine = this->*field.member;
        const QString &theirs = other.*field.member;
        // QString's comparison treats null and empty as equal, so the null check is needed to tell
        // a field that was not reported from one reported as "".
        if (mine != theirs || mine.isNull() != theirs.isNull())
            return false;
    }
    return true;
}
