/*
 * Checks which rows HVSetting::getSettings() makes from the camera's settings, in what order, and
 * with which titles, types, values and options. A test takes the map of cameraSettings(), changes
 * it where needed and passes it to build(), which puts it in the shared store and makes rows from
 * what the store then holds. The table of variants looks at the row count and at one row per case.
 * Store, user defaults and setting manager are shared by the whole process, so what a test leaves
 * there can reach the next one.
 */
#include "HVManagerCenter.h"
#include "HVSetting.h"
#include "HVSettingManager.h"
#include "HVSettingUtil.h"
#include "Localization.h"
#include "TestEnv.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// A store that yields the full list. Of its 25 settings 24 get a row of their own;
// support_auto_low_light only steers the auto_low_light row. With wifi_setting and sdcard_setting,
// which have no entry here, and four section titles this makes 24 + 2 + 4 = 30 rows.
QVariantMap cameraSettings()
{
    return {
        {"video_quality", "S.Fine"},
        {"video_stamp", "date"},
        {"video_resolution", "1920x1080 60P 16:9"},
        {"video_standard", "NTSC"},
        {"meter_mode", "center"},
        {"photo_size", "16M (4608x3456 4:3)"},
        {"capture_default_mode", "precise quality"},
        {"system_default_mode", "record"},
        {"photo_stamp", "off"},
        {"preview_status", "on"},
        {"auto_low_light", "on"},
        {"support_auto_low_light", "on"},
        {"loop_record", "off"},
        {"warp_enable", "on"},
        {"start_wifi_while_booted", "on"},
        {"video_output_dev_type", "tv"},
        {"buzzer_volume", "high"},
        {"led_mode", "all enable"},
        {"camera_clock", "2016-01-02 03:04:05"},
        {"auto_power_off", "off"},
        {"hw_version", "HW,V21,V22"},
        {"serial_number", "Z1234567"},
        {"sw_version", "ZV_1.0.8_20160101"},
        {"buzzer_ring", "off"},
        {"restore_factory_settings", "on"},
    };
}

QStringList params(const QList<HVSetting::Ptr> &rows)
{
    QStringList result;
    for (const auto &row : rows)
        result.append(row->param);
    return result;
}

// Gives the first row with this param, or null when there is none. Tests that dereference the
// result at once rely on the row being in the list they build.
HVSetting::Ptr rowFor(const QList<HVSetting::Ptr> &rows, const QString &param)
{
    for (const auto &row : rows) {
        if (row->param == param)
            return row;
    }
    return nullptr;
}

class SettingsRowsTest : public ::testing::Test
{
protected:
    // The expected options below come from getLocalOptions(), so the shared manager has to hold
    // the same ones before rows are built.
    void SetUp() override { HVManagerCenter::sharedValueManager()->setKdOptions(HVSettingUtil::getLocalOptions()); }
    // The store outlives the test, so it goes back to holding no settings at all.
    void TearDown() override { HVManagerCenter::sharedValueManager()->setMutDicAllSetting(std::nullopt); }

    // Fills the store as the all-settings reply would, then builds the rows
    // from a copy of it as the screens do.
    static QList<HVSetting::Ptr> build(const QVariantMap &settings)
    {
        HVManagerCenter::sharedValueManager()->setMutDicAllSetting(settings);
        return HVSetting::getSettings(*HVManagerCenter::sharedValueManager()->mutDicAllSetting());
    }
};

TEST_F(SettingsRowsTest, FullListWithAvOutputHasThirtyRowsInOrder)
{
    const auto rows = build(cameraSettings());
    const QStringList expected = {"",
                                  "video_quality",
                                  "video_stamp",
                                  "video_resolution",
                                  "video_standard",
                                  "meter_mode",
                                  "",
                                  "photo_size",
                                  "capture_default_mode",
                                  "system_default_mode",
                                  "photo_stamp",
                                  "",
                                  "preview_status",
                                  "auto_low_light",
                                  "loop_record",
                                  "warp_enable",
                                  "start_wifi_while_booted",
                                  "video_output_dev_type",
                                  "buzzer_volume",
                                  "wifi_setting",
                                  "led_mode",
                                  "camera_clock",
                                  "auto_power_off",
                                  "",
                                  "hw_version",
                                  "serial_number",
                                  "sw_version",
                                  "sdcard_setting",
                                  "buzzer_ring",
                                  "restore_factory_settings"};
    EXPECT_EQ(params(rows), expected);

    // Row types by position, in step with expected and titles. The 0 stands at positions 0, 6, 11
    // and 23, where expected has an empty param: these are the section titles.
    const QList<int> types = {0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 2, 2, 2, 2, 2, 2, 1, 3, 1, 7, 1, 0, 4, 4, 5, 3, 6, 8};
    const QStringList titles = {"setting_video",
                                "setting_video_quality",
                                "setting_video_time_stamp",
                                "setting_video_resolution",
                                "setting_video_standard",
                                "setting_meter_mode",
                                "setting_photo",
                                "setting_photo_size",
                                "setting_capture_default_mode",
                                "setting_system_default_mode",
                                "setting_photo_stamp",
                                "setting_camera",
                                "setting_preview_status",
                                "setting_auto_low_light",
                                "setting_loop_record",
                                "setting_warp_enable",
                                "setting_start_wifi_while_booted",
                                "setting_av_output",
                                "setting_buzzer_volume",
                                "setting_wifi",
                                "setting_led_mode",
                                "setting_camera_clock",
                                "setting_auto_power_off",
                                "setting_device",
                                "setting_hw_version",
                                "setting_serial_number",
                                "setting_sw_version",
                                "setting_sdcard",
                                "setting_buzzer_ring",
                                "setting_restore_factory_settings"};
    // Stops the test on another size, since the loop indexes types and titles by row number and
    // both have 30 entries.
    ASSERT_EQ(rows.size(), 30);
    const HVOptions o = HVSettingUtil::getLocalOptions();
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->type, types[i]) << i;
        EXPECT_EQ(rows[i]->name, localized(titles[i])) << i;
        EXPECT_FALSE(rows[i]->notSent) << i;
        if (rows[i]->type == HVSetting::SectionTitle) {
            // QString compares null and empty as equal, so isNull() is asked as well: a title has
            // an empty text, while a setting missing from the store gives a null one.
            EXPECT_TRUE(rows[i]->value.isEmpty() && !rows[i]->value.isNull()) << i;
            EXPECT_TRUE(rows[i]->options.isEmpty()) << i;
        }
    }
    EXPECT_EQ(rowFor(rows, "video_quality")->value, "S.Fine");
    EXPECT_EQ(rowFor(rows, "video_quality")->options, o.video_quality);
    EXPECT_EQ(rowFor(rows, "video_resolution")->options, o.video_resolution);
    EXPECT_EQ(rowFor(rows, "video_output_dev_type")->options, o.video_output_status);
    EXPECT_EQ(rowFor(rows, "video_output_dev_type")->value, "tv");
    EXPECT_EQ(rowFor(rows, "buzzer_ring")->options, o.restore_factory_settings);
    EXPECT_EQ(rowFor(rows, "restore_factory_settings")->options, o.restore_factory_settings);
    // The stored text is ZV_1.0.8_20160101; the row shows only the part between the underscores.
    EXPECT_EQ(rowFor(rows, "sw_version")->value, "1.0.8");
    EXPECT_TRUE(rowFor(rows, "camera_clock")->options.isEmpty());
    // The store has no setting of this name, yet the row is made, without a value.
    EXPECT_TRUE(rowFor(rows, "wifi_setting")->value.isEmpty());
}

// One line of the table: how the full store is changed and what the rows must then be. Changes go
// in before removals, so a name in both ends up missing.
struct RowCase
{
    const char *label;
    QVariantMap changes;
    QStringList removed;
    int rowCount;
    // Null when the case is about the row count alone.
    const char *param;
    // QString() asks for a null value in the row, which is checked apart from the text.
    QString value;
};

// GoogleTest finds this by argument-dependent lookup when it prints a case, so it has to stay in
// the namespace of RowCase; without it the raw bytes of the struct would be printed.
void PrintTo(const RowCase &c, std::ostream *os)
{
    *os << c.label;
}

class SettingsRowVariants : public SettingsRowsTest, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(SettingsRowVariants, BuildsTheExpectedRow)
{
    const RowCase &c = GetParam();
    QVariantMap settings = cameraSettings();
    for (auto it = c.changes.constBegin(); it != c.changes.constEnd(); ++it)
        settings.insert(it.key(), it.value());
    for (const QString &name : c.removed)
        settings.remove(name);
    const auto rows = build(settings);
    EXPECT_EQ(rows.size(), c.rowCount);
    if (!c.param)
        return;
    const auto row = rowFor(rows, c.param);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value, c.value);
    EXPECT_EQ(row->value.isNull(), c.value.isNull());
}

// 29 rows means that the A/V output row is left out. Hardware HW,22,21 loses it although
// HW,V21,V22 has the same numbers in another order, and so does firmware 1.0.0, while 1.0.10 keeps
// it. When support is off, auto_low_light shows off even though the store says on; without a
// support entry the stored value stands. A missing setting keeps its row with a null value, so
// even the empty store gives 29 rows.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsRowVariants,
    ::testing::Values(
        RowCase{"hw21", {{"hw_version", "HW,22,21"}}, {}, 29, nullptr, {}},
        RowCase{"hwNoDigits", {{"hw_version", "none"}}, {}, 29, nullptr, {}},
        RowCase{"hw22fw100", {{"sw_version", "ZV_1.0.0_x"}}, {}, 29, nullptr, {}},
        RowCase{"hw22fw1010", {{"sw_version", "ZV_1.0.10_x"}}, {}, 30, "video_output_dev_type", "tv"},
        // Digit runs compared as numbers, not the dotted-version compare:
        // "1.0.0" counts as below "1.0.0-beta" and below "1.1".
        RowCase{"hw22fwSuffix", {{"sw_version", "ZV_1.0.0-beta_x"}}, {}, 30, "sw_version", "1.0.0-beta"},
        RowCase{"hw22fwTwoParts", {{"sw_version", "ZV_1.1_x"}}, {}, 30, "sw_version", "1.1"},
        RowCase{"hdmiShownOff", {{"video_output_dev_type", "hdmi"}}, {}, 30, "video_output_dev_type", "off"},
        RowCase{"noSwVersion", {}, {"sw_version"}, 29, "sw_version", QString()},
        RowCase{"swWithoutSeparator", {{"sw_version", "1.0.9"}}, {}, 30, "sw_version", "1.0.9"},
        RowCase{"lowLightUnsupported", {{"support_auto_low_light", "off"}}, {}, 30, "auto_low_light", "off"},
        RowCase{"lowLightSupported", {{"auto_low_light", "off"}}, {}, 30, "auto_low_light", "off"},
        RowCase{"lowLightOn", {}, {"support_auto_low_light"}, 30, "auto_low_light", "on"},
        RowCase{"missingSetting", {}, {"meter_mode"}, 30, "meter_mode", QString()},
        RowCase{"emptyStore", {}, cameraSettings().keys(), 29, "video_quality", QString()}),
    [](const ::testing::TestParamInfo<RowCase> &info) { return std::string(info.param.label); });

// The list is chosen anew in each build from the store's video_standard. Only the exact text PAL
// selects the PAL list; lower-case pal and a missing standard both get the other one.
TEST_F(SettingsRowsTest, ResolutionListFollowsTheStoresVideoStandard)
{
    const HVOptions o = HVSettingUtil::getLocalOptions();
    QVariantMap settings = cameraSettings();
    settings.insert("video_standard", "PAL");
    EXPECT_EQ(rowFor(build(settings), "video_resolution")->options, o.video_resolution_pal);
    settings.remove("video_standard");
    EXPECT_EQ(rowFor(build(settings), "video_resolution")->options, o.video_resolution);
    settings.insert("video_standard", "pal");
    EXPECT_EQ(rowFor(build(settings), "video_resolution")->options, o.video_resolution);
}

// Building rows has a side effect: the store's serial number goes into the user defaults. Another
// number overwrites it, and a build without one removes the key instead of keeping the old number.
TEST_F(SettingsRowsTest, EveryBuildSavesTheSerialNumber)
{
    build(cameraSettings());
    EXPECT_EQ(UserDefaults::standard().stringForKey("last_connected_sn"), "Z1234567");
    QVariantMap other = cameraSettings();
    other.insert("serial_number", "Z7654321");
    build(other);
    EXPECT_EQ(UserDefaults::standard().stringForKey("last_connected_sn"), "Z7654321");
    other.remove("serial_number");
    build(other);
    EXPECT_FALSE(UserDefaults::standard().contains("last_connected_sn"));
}

// The lists are copied but hold shared pointers, so a change made through one is seen in the
// others. Index 1 is video_quality, after the first section title. A deep copy on the way into or
// out of the manager would make this fail.
TEST_F(SettingsRowsTest, RowsAreSharedBetweenTheManagerAndCopies)
{
    const auto rows = build(cameraSettings());
    HVSettingManager::sharedSettingManager()->setArrSetings(rows);
    QList<HVSetting::Ptr> screenCopy = HVSettingManager::sharedSettingManager()->arrSetings();
    screenCopy[1]->value = "Normal";
    screenCopy[1]->notSent = true;
    EXPECT_EQ(HVSettingManager::sharedSettingManager()->arrSetings()[1]->value, "Normal");
    EXPECT_TRUE(rows[1]->notSent);
    // TearDown() resets only the store, so the manager's list is cleared by hand.
    HVSettingManager::sharedSettingManager()->setArrSetings({});
}

} // namespace
