#pragma once

#include <QString>
#include <QStringList>

// The whole set of camera settings as named fields, one text per setting; a
// field the camera did not report stays a null text.
struct HVAllSettingObject
{
    QString camera_clock;
    QString video_standard;
    QString app_status;
    QString stream_out_type;
    QString save_low_resolution_clip;
    QString video_resolution;
    QString video_stamp;
    QString video_quality;
    QString timelapse_video;
    QString capture_mode;
    QString photo_size;
    QString photo_stamp;
    QString photo_quality;
    QString timelapse_photo;
    QString preview_status;
    QString buzzer_volume;
    QString buzzer_ring;
    QString capture_default_mode;
    QString precise_cont_time;
    QString burst_capture_number;
    QString restore_factory_settings;
    QString led_mode;
    QString precise_cont_capturing;
    QString dev_reboot;
    QString dev_shutdown;
    QString meter_mode;
    QString sd_card_status;
    QString usb_storage_enable;
    QString video_output_dev_type;
    QString sw_version;
    QString hw_version;
    QString piv_enable;
    QString dual_stream_status;
    QString auto_low_light;
    QString loop_record;
    QString warp_enable;
    QString auto_power_off;
    QString start_wifi_while_booted;
    QString video_av_status;
    QString system_mode;

    // The field named like the setting, or nullptr when there is none.
    // "video_av_status" has no setting of that name in the camera's list, so
    // the filler never sets it by name.
    QString *fieldForSetting(const QString &settingName);
    static QStringList fieldNames();

    bool operator==(const HVAllSettingObject &other) const;
};
