#pragma once

#include <QStringList>

// The values the user may choose for each camera setting, one list per setting
// name. The order of each list is what the pickers show and what the live
// view's option strip maps its buttons to, so it must stay as built. A list
// that was never filled is empty.
struct HVOptions
{
    QStringList video_resolution;
    QStringList video_resolution_pal;
    QStringList video_stamp;
    QStringList video_quality;
    QStringList photo_size;
    QStringList photo_stamp;
    QStringList video_standard;
    QStringList preview_status;
    QStringList buzzer_ring;
    QStringList buzzer_volume;
    QStringList capture_default_mode;
    QStringList system_default_mode;
    QStringList precise_cont_time;
    QStringList burst_capture_number;
    QStringList meter_mode;
    QStringList video_output_dev_type;
    QStringList led_mode;
    QStringList auto_low_light;
    QStringList loop_record;
    QStringList warp_enable;
    QStringList auto_power_off;
    QStringList start_wifi_while_booted;
    QStringList video_output_status;
    QStringList restore_factory_settings;

    // The list of a setting by its camera name; empty for an unknown name.
    QStringList optionsForSetting(const QString &settingName) const;

    bool operator==(const HVOptions &other) const;
    bool operator!=(const HVOptions &other) const { return !(*this == other); }
};
