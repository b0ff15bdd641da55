/*
 * Pins down the conversions in HVSettingUtil between what the camera sends and what the
 * application shows: option lists, display texts, times, versions, battery icons and the sections
 * of the settings screen. The tests share no fixture and need no camera; they pass literal input
 * to static functions and compare the results, often row by row from a table. Empty or malformed
 * input is mixed in with the ordinary, and the expected answer is a fallback such as "00:00", an
 * empty text or index 0, not an error. Much of what is expected depends on exact order and
 * spelling.
 */
#include "HVFileManagerObject.h"
#include "HVSettingUtil.h"
#include "Localization.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingUtilTest, LocalOptionsKeepTheirExactOrderAndAreFreshEachTime)
{
    const HVOptions a = HVSettingUtil::getLocalOptions();
    HVOptions b = HVSettingUtil::getLocalOptions();
    EXPECT_EQ(a, b);
    // Changes one result and then checks the other, which shows that callers get lists of their
    // own and cannot alter what a later caller sees.
    b.video_quality.append("changed");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.video_quality, QStringList({"S.Fine", "Fine", "Normal"}));
    // The two resolution lists are sampled by position and size, not compared in full, so a change
    // to an entry in between would go unnoticed here.
    EXPECT_EQ(a.video_resolution.first(), "1920x1080 60P 16:9");
    EXPECT_EQ(a.video_resolution.last(), "848x480 240P 16:9");
    EXPECT_EQ(a.video_resolution_pal.at(8), "1280x720 100P 16:9");
    EXPECT_EQ(a.video_resolution.size(), 10);
    EXPECT_EQ(a.video_resolution_pal.size(), 10);
    EXPECT_EQ(a.precise_cont_time,
              QStringList({"0.5 sec", "1.0 sec", "2.0 sec", "5.0 sec", "10.0 sec", "30.0 sec", "60.0 sec"}));
    EXPECT_EQ(a.burst_capture_number, QStringList({"3 p / s", "5 p / s", "7 p / s", "7 p / 2s"}));
    EXPECT_EQ(a.capture_default_mode,
              QStringList({"precise quality", "precise quality cont.", "precise self quality", "burst quality"}));
    EXPECT_EQ(a.video_output_dev_type, QStringList({"hdmi", "tv", "off"}));
    EXPECT_EQ(a.led_mode, QStringList({"all enable", "all disable", "status enable"}));
    EXPECT_EQ(a.auto_power_off, QStringList({"off", "3 minutes", "5 minutes", "10 minutes"}));
    EXPECT_EQ(a.photo_size.at(1), "13M (4128x3096 4:3)");
    EXPECT_EQ(a.buzzer_volume, QStringList({"high", "low", "mute"}));
    // Looks a list up by its setting name; a name that is not known gives an empty list.
    EXPECT_EQ(a.optionsForSetting("restore_factory_settings"), QStringList({"on", "off"}));
    EXPECT_TRUE(a.optionsForSetting("no_such_setting").isEmpty());
}

TEST(SettingUtilTest, ValueToLocalisationKeyTable)
{
    // Rows with the same text on both sides have no separate key: the camera's value itself is
    // looked up in the localisation tables.
    const QList<QPair<QString, QString>> table = {{"on", "set_on"},
                                                  {"off", "set_off"},
                                                  {"S.Fine", "videoquality_superfine"},
                                                  {"Fine", "videoquality_fine"},
                                                  {"Normal", "videoquality_normal"},
                                                  {"date", "date"},
                                                  {"time", "time"},
                                                  {"date/time", "date/time"},
                                                  {"high", "buzzer_volume_high"},
                                                  {"low", "buzzer_volume_low"},
                                                  {"mute", "buzzer_volume_mute"},
                                                  {"center", "meter_center"},
                                                  {"average", "meter_average"},
                                                  {"spot", "meter_spot"},
                                                  {"precise quality", "single_pic"},
                                                  {"precise quality cont.", "precise quality cont."},
                                                  {"precise self quality", "precise self quality"},
                                                  {"burst quality", "burst quality"},
                                                  {"capture", "capture"},
                                                  {"record", "record"},
                                                  {"sd_hc", "sd_hc"},
                                                  {"sd_xc", "sd_xc"},
                                                  {"none", "none"},
                                                  {"sd_error", "sd_error"},
                                                  {"status_error", "status_error"},
                                                  {"slot_error", "slot_error"},
                                                  {"all enable", "all enable"},
                                                  {"all disable", "all disable"},
                                                  {"status enable", "status enable"}};
    for (const auto &[value, key] : table) {
        EXPECT_EQ(HVSettingUtil::localizationKeyForValue(value), key) << value.toStdString();
        // Compared through localized(), so the check holds in whichever language is active. It
        // would also pass if the lookup merely returned the key, which is why two texts are
        // compared with their keys afterwards.
        EXPECT_EQ(HVSettingUtil::changeSettingValue(value), localized(key)) << value.toStdString();
    }
    // Our tables give every key a text of its own.
    EXPECT_NE(HVSettingUtil::changeSettingValue("on"), "set_on");
    EXPECT_NE(HVSettingUtil::changeSettingValue("S.Fine"), "videoquality_superfine");
    // Matching respects case: "on" has a translation, but "ON" comes back as it is. Values without
    // a translation, the empty one included, are shown unchanged.
    for (const char *shownAsIs : {"ON", "Off", "s.fine", "1920x1080 60P 16:9", "NTSC", "PAL", "hdmi", "tv", "3 minutes",
                                  "7 p / 2s", "0.5 sec", ""})
        EXPECT_EQ(HVSettingUtil::changeSettingValue(shownAsIs), QString::fromUtf8(shownAsIs)) << shownAsIs;
}

TEST(SettingUtilTest, TimeTexts)
{
    // Minutes do not roll over into hours, so 6000 seconds read "100:00". Leading digits are
    // enough ("42 sec" gives "00:42"), while text without a number and negative values fall back
    // to "00:00".
    const QList<QPair<QString, QString>> duration = {
        {"5", "00:05"},     {"59", "00:59"}, {"60", "01:00"},  {"61", "01:01"},     {"600", "10:00"},
        {"6000", "100:00"}, {"", "00:00"},   {"abc", "00:00"}, {"42 sec", "00:42"}, {"-7", "00:00"}};
    for (const auto &[in, out] : duration)
        EXPECT_EQ(HVSettingUtil::turnDurationToTime(in), out) << in.toStdString();
    // Here hours are split off: 3661 is 3600 + 60 + 1 and gives "01:01:01". Hours do not wrap
    // after a day, so 360000 seconds give "100:00:00", one digit wider than usual.
    const QList<QPair<QString, QString>> clock = {{"9", "00:00:09"},     {"59", "00:00:59"},      {"60", "00:01:00"},
                                                  {"3599", "00:59:59"},  {"3600", "01:00:00"},    {"3661", "01:01:01"},
                                                  {"36000", "10:00:00"}, {"360000", "100:00:00"}, {"x", "00:00:00"}};
    for (const auto &[in, out] : clock)
        EXPECT_EQ(HVSettingUtil::turnNumToTime(in), out) << in.toStdString();
}

TEST(SettingUtilTest, VersionParts)
{
    // The version is the second part between underscores, whatever follows it: "A_B_C_D" gives
    // "B". A text without an underscore is returned whole.
    const QList<QPair<QString, QString>> sw = {
        {"ZV_1.0.8_20160101", "1.0.8"}, {"A_B", "B"}, {"A_B_C_D", "B"}, {"1.0.9", "1.0.9"}, {"", ""}};
    for (const auto &[in, out] : sw)
        EXPECT_EQ(HVSettingUtil::getSWVersion(in), out) << in.toStdString();
    // Takes what follows the last comma and keeps only its digits: "HW,V21,V22" gives "22", and
    // "V1.2.3", having no comma, gives "123". A trailing comma leaves an empty last part and so an
    // empty result.
    const QList<QPair<QString, QString>> hw = {{"HW,V21,V22", "22"}, {"V1.2.3", "123"}, {"abc", ""},
                                               {"1,2,", ""},         {"", ""},          {"x9,y10", "10"}};
    for (const auto &[in, out] : hw)
        EXPECT_EQ(HVSettingUtil::getHWVersion(in), out) << in.toStdString();
}

TEST(SettingUtilTest, NumericTextCompare)
{
    EXPECT_LT(HVSettingUtil::compareNumeric("1.0.0", "1.0.1"), 0);
    // Runs of digits compare as numbers, so 9 comes before 10 although the character '9' sorts
    // after '1'. For the same reason "00" equals "0" below.
    EXPECT_LT(HVSettingUtil::compareNumeric("1.0.9", "1.0.10"), 0);
    EXPECT_EQ(HVSettingUtil::compareNumeric("1.0.0", "1.0.0"), 0);
    EXPECT_EQ(HVSettingUtil::compareNumeric("1.0.00", "1.0.0"), 0);
    EXPECT_GT(HVSettingUtil::compareNumeric("1.0.0", ""), 0);
    // The longer text is the greater one here, whereas isVersionSmallerThan() treats "1.0" and
    // "1.0.0" as equal. The two functions are therefore not interchangeable.
    EXPECT_GT(HVSettingUtil::compareNumeric("1.0.0", "1.0"), 0);
    // A suffix makes the text greater, the reverse of isVersionSmallerThan(), where "1.0.7-beta"
    // comes before "1.0.7".
    EXPECT_LT(HVSettingUtil::compareNumeric("1.0.0", "1.0.0a"), 0);
    // The right side does not fit a 64-bit integer, so an implementation that converts the digits
    // to one would fail here.
    EXPECT_LT(HVSettingUtil::compareNumeric("9", "99999999999999999999999"), 0);
}

TEST(SettingUtilTest, BatteryIcons)
{
    // For "battery" the levels 1 to 4 map to the images zero to three, one step lower, and 0 or 5
    // give no image. For the adapter rows the sign decides: a positive number gives dian_chatou
    // and a negative one dian_null, while "x" gives the image that 0 has under "battery_status".
    // An unknown type gives no image.
    const struct
    {
        const char *value;
        const char *type;
        const char *image;
    } table[] = {{"4", "battery", "dian_three"},
                 {"3", "battery", "dian_two"},
                 {"2", "battery", "dian_one"},
                 {"1", "battery", "dian_zero"},
                 {"0", "battery", ""},
                 {"5", "battery", ""},
                 {"1", "adapter", "dian_chatou"},
                 {"80", "adapter_status", "dian_chatou"},
                 {"0", "battery_status", "dian_chongdian"},
                 {"x", "adapter", "dian_chongdian"},
                 {"-1", "adapter", "dian_null"},
                 {"1", "other", ""}};
    for (const auto &row : table)
        EXPECT_EQ(HVSettingUtil::getDianImageName(row.value, row.type), QString::fromUtf8(row.image))
            << row.value << " " << row.type;
}

TEST(SettingUtilTest, IndexOfShownText)
{
    const QStringList values = {"S.Fine", "Fine", "Normal"};
    // The list holds camera values but the search text is the shown one, so a match depends on
    // translating the entries in the same way.
    EXPECT_EQ(HVSettingUtil::getIndexFromArr(values, HVSettingUtil::changeSettingValue("Fine")), 1);
    EXPECT_EQ(HVSettingUtil::getIndexFromArr(values, HVSettingUtil::changeSettingValue("S.Fine")), 0);
    // No match gives 0, the same as a hit on the first entry, so a caller cannot tell the two
    // apart by the result.
    EXPECT_EQ(HVSettingUtil::getIndexFromArr(values, "nothing like it"), 0);
    // An empty list gives 0 as well, which is no valid position in it; a caller has to check the
    // list before using the index.
    EXPECT_EQ(HVSettingUtil::getIndexFromArr({}, "x"), 0);
}

TEST(SettingUtilTest, AllSettingObject)
{
    EXPECT_EQ(HVSettingUtil::getAllSettingObjectFromRequestValue({}), HVAllSettingObject());
    // A setting that was not reported stays a null string, which differs from one reported with an
    // empty text.
    EXPECT_TRUE(HVSettingUtil::getAllSettingObjectFromRequestValue({}).camera_clock.isNull());
    // Pairs are applied in order, so the later video_quality wins and "Normal" replaces "Fine".
    // The unknown name is skipped, and video_av_status stays null although a value is given for
    // it.
    const HVAllSettingObject o =
        HVSettingUtil::getAllSettingObjectFromRequestValue({{"video_quality", "Fine"},
                                                            {"system_mode", "record"},
                                                            {"video_quality", "Normal"},
                                                            {"video_av_status", "on"},
                                                            {"unknown", "x"},
                                                            {"camera_clock", "2016-01-01 00:00:00"}});
    EXPECT_EQ(o.video_quality, "Normal");
    EXPECT_EQ(o.system_mode, "record");
    EXPECT_EQ(o.camera_clock, "2016-01-01 00:00:00");
    EXPECT_TRUE(o.video_av_status.isNull());
    // Adding or removing a field changes this count, so the number has to be updated along with
    // it.
    EXPECT_EQ(HVAllSettingObject::fieldNames().size(), 40);
}

TEST(SettingUtilTest, SectionsOfSettings)
{
    const auto empty = HVSettingUtil::getAllSettingValue({});
    // The leading letter of a section name fixes its place in the map, and the first letter of an
    // entry does the same within its section.
    EXPECT_EQ(empty.keys(), QStringList({"A视频", "B拍照", "C相机", "D设备", "E关于"}));
    EXPECT_TRUE(empty.value("A视频").isEmpty());
    EXPECT_TRUE(empty.value("B拍照").isEmpty());
    // Some positions hold a "Nothing" entry even when the camera reports no settings at all. Other
    // positions are simply left out, which is why the first two sections are empty.
    EXPECT_EQ(empty.value("C相机"), QStringList({"GNothing"}));
    EXPECT_EQ(empty.value("D设备"), QStringList({"CNothing", "DNothing", "ENothing"}));
    EXPECT_EQ(empty.value("E关于"), QStringList({"ANothing", "BNothing", "CNothing", "DNothing"}));

    // The input is deliberately out of order: led_mode comes first here but ends up last in its
    // section because its letter is H.
    const auto full = HVSettingUtil::getAllSettingValue({{"led_mode", "all enable"},
                                                         {"buzzer_volume", "high"},
                                                         {"preview_status", "on"},
                                                         {"video_resolution", "1280x720 60P 16:9"},
                                                         {"video_quality", "Fine"},
                                                         {"sw_version", "ZV_1.0.8_x"},
                                                         {"photo_stamp", "off"},
                                                         {"not_listed", "x"}});
    EXPECT_EQ(full.value("C相机"), QStringList({"Aon", "Fhigh", "GNothing", "Hall enable"}));
    // The letters need not be consecutive: quality takes A and resolution C, and with no value for
    // B there is no entry between them.
    EXPECT_EQ(full.value("A视频"), QStringList({"AFine", "C1280x720 60P 16:9"}));
    EXPECT_EQ(full.value("B拍照"), QStringList({"Doff"}));
    // The software version is stored as reported, not cut down to "1.0.8"; that shortening is a
    // separate step in getSWVersion().
    EXPECT_EQ(full.value("D设备"), QStringList({"BZV_1.0.8_x", "CNothing", "DNothing", "ENothing"}));
}

TEST(SettingUtilTest, OptionsFromCameraTexts)
{
    // The options follow the first colon and are split at '#', so a later colon belongs to the
    // option, as in "Fine:x". The text before the colon is not compared with the setting's name:
    // "q" works for video_quality.
    const HVOptions o = HVSettingUtil::getOptions({{"video_resolution", "video_resolution:1080P#720P#480P"},
                                                   {"video_quality", "q:S.Fine#Fine:x"},
                                                   {"photo_size", "p:16M#8M"},
                                                   {"video_stamp", "no colon"}});
    EXPECT_EQ(o.video_resolution, QStringList({"1080P", "720P", "480P"}));
    EXPECT_EQ(o.video_quality, QStringList({"S.Fine", "Fine:x"}));
    // photo_size stays empty even though its text has the same form as the others.
    EXPECT_TRUE(o.photo_size.isEmpty());
    EXPECT_TRUE(HVSettingUtil::getOptions({{"video_quality", "no colon"}}).video_quality.isEmpty());
}

TEST(SettingUtilTest, FindersInSettingLists)
{
    const HVSettingPairs list = {
        {"a", "1"}, {"std_def_video", "on"}, {"stream_while_record", "off"}, {"std_def_video", "off"}};
    // The list holds std_def_video twice, and the first one, "on", is returned.
    EXPECT_EQ(HVSettingUtil::getDefFromSettingmutArr(list), (HVSettingPair{"std_def_video", "on"}));
    EXPECT_EQ(HVSettingUtil::getWhileRecordFromSettingmutArr(list), (HVSettingPair{"stream_while_record", "off"}));
    EXPECT_FALSE(HVSettingUtil::getDefFromSettingmutArr({{"a", "1"}}).has_value());
    EXPECT_FALSE(HVSettingUtil::getWhileRecordFromSettingmutArr({}).has_value());
}

TEST(SettingUtilTest, SizeTexts)
{
    EXPECT_EQ(HVSettingUtil::countGMK(0), "0K");
    EXPECT_EQ(HVSettingUtil::countGMK(1023), "1023K");
    EXPECT_EQ(HVSettingUtil::countGMK(1024), "1M");
    // The division drops the remainder: 2047 / 1024 gives 1, so almost two M are still shown as
    // "1M".
    EXPECT_EQ(HVSettingUtil::countGMK(2047), "1M");
    // There is no unit above M, so 5 * 1024 * 1024 is shown as "5120M".
    EXPECT_EQ(HVSettingUtil::countGMK(5 * 1024 * 1024), "5120M");
}

TEST(SettingUtilTest, FilterMainStreamDropsOnlyThirtyEightCharacterMp4Paths)
{
    const QString mp4Of38 = "/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.mp4";
    // The filter goes by the length of the path, so this guards the literal: renaming the sample
    // file would otherwise make the test check something else.
    ASSERT_EQ(mp4Of38.size(), 38);
    // The first path also has 38 characters but is no mp4, and the "_thm" one is an mp4 with 42,
    // so both stay. Extension and length have to match together before a path is dropped.
    const QStringList paths = {"/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.jpg", mp4Of38,
                               "/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001_thm.mp4", "no-dot-path",
                               "/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.jpg.x"};
    const auto records = HVSettingUtil::filterMainStream(paths);
    QStringList kept;
    for (const auto &record : records) {
        kept.append(record->path);
        EXPECT_FALSE(record->isSelect);
    }
    // The result runs in reverse: the last path given comes first.
    EXPECT_EQ(kept,
              QStringList({"/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.jpg.x", "no-dot-path",
                           "/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001_thm.mp4", "/tmp/fuse_d/DCIM/100MEDIA/ZRVK0001.jpg"}));
}

TEST(SettingUtilTest, RowsOfThreeAndImageScale)
{
    const QList<int> seven = {1, 2, 3, 4, 5, 6, 7};
    const auto rows = HVSettingUtil::oneDimTurnDoubleDim(seven);
    // Seven items fill two rows of three, and the remaining one gets a short row of its own.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QList<int>({1, 2, 3}));
    EXPECT_EQ(rows[2], QList<int>({7}));
    EXPECT_TRUE(HVSettingUtil::oneDimTurnDoubleDim(QList<int>()).isEmpty());
    // Six items divide evenly, so no empty third row may follow.
    EXPECT_EQ(HVSettingUtil::oneDimTurnDoubleDim(QList<int>({1, 2, 3, 4, 5, 6})).size(), 2);

    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The image is stretched to exactly the requested size without keeping its proportions: 4 x 2
    // becomes 10 x 30.
    const QImage scaled = HVSettingUtil::originImageScaleToSize(image, 10, 30);
    EXPECT_EQ(scaled.size(), QSize(10, 30));
    // With a single colour throughout, smoothing during scaling cannot change the pixel read in
    // the middle.
    EXPECT_EQ(scaled.pixelColor(5, 15), QColor(Qt::red));
    EXPECT_TRUE(HVSettingUtil::originImageScaleToSize(QImage(), 10, 10).isNull());
}

} // namespace
