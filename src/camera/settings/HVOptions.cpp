/*
 * Finds an option list by its setting name and compares whole option sets, both through one table
 * that maps each name to a pointer to a QStringList member. The table holds no lists, so a single
 * copy serves every HVOptions object. A list added to the struct needs an entry here too, or
 * lookups by its name come back empty and comparison ignores it.
 */
#include "HVOptions.h"

#include <QHash>

namespace {

using ListMember = QStringList HVOptions::*;

const QHash<QString, ListMember> &membersByName()
{
    // Built on the first call and constant afterwards, so the iterators taken from it stay valid.
    static const QHash<QString, ListMember> members = {
        {QStringLiteral("video_resolution"), &HVOptions::video_resolution},
        {QStringLiteral("video_resolution_pal"), &HVOptions::video_resolution_pal},
        {QStringLiteral("video_stamp"), &HVOptions::video_stamp},
        {QStringLiteral("video_quality"), &HVOptions::video_quality},
        {QStringLiteral("photo_size"), &HVOptions::photo_size},
        {QStringLiteral("photo_stamp"), &HVOptions::photo_stamp},
        {QStringLiteral("video_standard"), &HVOptions::video_standard},
        {QStringLiteral("preview_status"), &HVOptions::preview_status},
        {QStringLiteral("buzzer_ring"), &HVOptions::buzzer_ring},
        {QStringLiteral("buzzer_volume"), &HVOptions::buzzer_volume},
        {QStringLiteral("capture_default_mode"), &HVOptions::capture_default_mode},
        {QStringLiteral("system_default_mode"), &HVOptions::system_default_mode},
        {QStringLiteral("precise_cont_time"), &HVOptions::precise_cont_time},
        {QStringLiteral("burst_capture_number"), &HVOptions::burst_capture_number},
        {QStringLiteral("meter_mode"), &HVOptions::meter_mode},
        {QStringLiteral("video_output_dev_type"), &HVOptions::video_output_dev_type},
        {QStringLiteral("led_mode"), &HVOptions::led_mode},
        {QStringLiteral("auto_low_light"), &HVOptions::auto_low_light},
        {QStringLiteral("loop_record"), &HVOptions::loop_record},
        {QStringLiteral("warp_enable"), &HVOptions::warp_enable},
        {QStringLiteral("auto_power_off"), &HVOptions::auto_power_off},
        {QStringLiteral("start_wifi_while_booted"), &HVOptions::start_wifi_while_booted},
        {QStringLiteral("video_output_status"), &HVOptions::video_output_status},
        {QStringLiteral("restore_factory_settings"), &HVOptions::restore_factory_settings},
    };
    return members;
}

} // namespace

QStringList HVOptions::optionsForSetting(const QString &settingName) const
{
    const auto it = membersByName().constFind(settingName);
    // The entry is a member pointer, so it is applied to this object; the result is a copy the
    // caller may change freely.
    return it == membersByName().constEnd() ? QStringList() : this->*(it.value());
}

bool HVOptions::operator==(const HVOptions &other) const
{
    // Iterating the hash gives its values in no fixed order, which does not matter because every
    // list must match. Lists with the same texts in another order count as different.
    for (const ListMember member : membersByName()) {
        if (this->*member != other.*member)
            return false;
    }
    return true;
}
