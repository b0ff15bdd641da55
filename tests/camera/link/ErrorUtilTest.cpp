/*
 * Checks how HVErrorUtil turns camera reply codes and event maps into the text to show, where "0"
 * stands for nothing to show. Some events also act: card events store a setting, and a card
 * removal runs the cache clean-up. Settings and clean-up go through CameraLinkHooks, which is
 * shared by the whole process, so the fixture resets it around the tests.
 */
#include "CameraLinkHooks.h"
#include "DiskCache.h"
#include "HVErrorUtil.h"
#include "Localization.h"
#include "TestEnv.h"

#include <QFileInfo>
#include <gtest/gtest.h>

class ErrorUtil : public ::testing::Test
{
protected:
    void SetUp() override { CameraLinkHooks::resetToDefaults(); }
    // Hooks installed by a test capture its locals by reference, so they must be replaced once the
    // test body has ended, before a later test can call them.
    void TearDown() override { CameraLinkHooks::resetToDefaults(); }
};

TEST_F(ErrorUtil, ReplyCodes)
{
    // These two are compared as literal texts; they are not looked up with localized().
    const QString nothing = QStringLiteral("0");
    const QString error = QStringLiteral("error");
    // Besides the mapped codes, the table holds their unmapped neighbours such as -2, -6 and -32,
    // so a range check in place of exact codes would fail. INT_MIN would expose code that negates
    // the value first, since that overflows an int.
    const struct
    {
        int rval;
        QString expected;
    } cases[] = {
        {-1, localized("camera_error_unknow")},
        {-3, localized("camera_error_session")},
        {-4, localized("camera_error_token")},
        {-5, error},
        {-7, error},
        {-8, error},
        {-9, error},
        {-13, error},
        {-16, error},
        {-18, error},
        {-14, nothing},
        {-20, nothing},
        {-21, nothing},
        {-22, nothing},
        {-17, localized("camera_error_no_more_space")},
        {-19, localized("camera_error_no_more_save_space")},
        {-27, localized("camera_error_no_sd_card")},
        {-30, localized("firm_updateFirmwareFail")},
        {-31, localized("camera_error_sd_card_not_support")},
        {0, nothing},
        {5, nothing},
        {-2, nothing},
        {-6, nothing},
        {-10, nothing},
        {-12, nothing},
        {-15, nothing},
        {-23, nothing},
        {-26, nothing},
        {-28, nothing},
        {-29, nothing},
        {-32, nothing},
        {INT_MIN, nothing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HVErrorUtil::showErrorWithCommend(c.rval), c.expected) << c.rval;
    // The tables have real texts, not the keys.
    EXPECT_NE(localized("camera_error_unknow"), QString("camera_error_unknow"));
}

TEST_F(ErrorUtil, EventTypes)
{
    const QString nothing = QStringLiteral("0");
    // Types match with their exact letter case: "STORAGE_RUNOUT" has a text, "storage_runout"
    // gives "0". A card status without "param", a numeric type and an empty map also fall through
    // to "0".
    const struct
    {
        QVariantMap event;
        QString expected;
    } cases[] = {
        {{{"type", "STORAGE_RUNOUT"}}, localized("camera_error_no_more_space")},
        {{{"type", "STORAGE_IO_ERROR"}}, localized("camera_error_save_error")},
        {{{"type", "LOW_SPEED_CARD"}}, nothing},
        {{{"type", "MUXER_INDEX_LIMIT"}}, localized("camera_error_index_limit")},
        {{{"type", "MUXER_FILE_LIMIT"}}, localized("camera_error_file_limit")},
        {{{"type", "sd_card_status"}, {"param", "remove"}}, localized("camera_error_sd_card_remove")},
        {{{"type", "sd_card_status"}, {"param", "insert"}}, localized("camera_error_sd_card_inserd")},
        {{{"type", "sd_card_status"}, {"param", "full"}}, nothing},
        {{{"type", "sd_card_status"}}, nothing},
        {{{"type", "UNKNOWN_ERROR"}}, localized("camera_error_unknow")},
        {{{"type", "CARD_NOT_EXIST"}}, localized("camera_error_sd_card_not_exit")},
        {{{"type", "CARD_SIZE_INVALID"}}, localized("camera_error_sd_card_not_support")},
        {{{"type", "storage_runout"}}, nothing},
        {{{"type", "vf_start"}}, nothing},
        {{{"type", 5}}, nothing},
        {{}, nothing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HVErrorUtil::showErrorWithNotification(c.event), c.expected)
            << c.event.value("type").toString().toStdString();
}

TEST_F(ErrorUtil, CardEventsRecordTheStatusAndRemovalCleansTheCache)
{
    // The value comes first and the key second, as the lookup of "k" further down shows. An insert
    // event has to leave this entry alone.
    DiskCache::shared().setStringForKey("12", "k", 86400);
    HVErrorUtil::showErrorWithNotification({{"type", "sd_card_status"}, {"param", "insert"}});
    EXPECT_EQ(CameraLinkHooks::settingValue("sd_card_status"), QString("insert"));
    EXPECT_EQ(DiskCache::shared().stringForKey("k"), QString("12"));

    int cleanUps = 0;
    // The test's own hook does the clearing, so the empty lookup at the end shows that the removal
    // event reached the hook.
    CameraLinkHooks::setCacheCleanUp([&] {
        ++cleanUps;
        DiskCache::shared().clear();
    });
    HVErrorUtil::showErrorWithNotification({{"type", "sd_card_status"}, {"param", "remove"}});
    EXPECT_EQ(CameraLinkHooks::settingValue("sd_card_status"), QString("remove"));
    EXPECT_EQ(cleanUps, 1);
    EXPECT_TRUE(DiskCache::shared().stringForKey("k").isEmpty());
}

TEST_F(ErrorUtil, PivFailureDependsOnTheStoredSetting)
{
    // An unset "piv_enable" gives the same text as "off"; "on" selects the other one.
    const QVariantMap event{{"type", "CANNOT_ISSUE_PIV"}};
    EXPECT_EQ(HVErrorUtil::showErrorWithNotification(event), localized("camera_error_piv_error"));
    CameraLinkHooks::setSettingValue("piv_enable", "on");
    EXPECT_EQ(HVErrorUtil::showErrorWithNotification(event), localized("camera_main_piv_failed"));
    CameraLinkHooks::setSettingValue("piv_enable", "off");
    EXPECT_EQ(HVErrorUtil::showErrorWithNotification(event), localized("camera_error_piv_error"));

    // An installed store is the one read and written.
    QHash<QString, QString> store{{"piv_enable", "on"}};
    CameraLinkHooks::setSettingsStore([&](const QString &k) { return store.value(k); },
                                      [&](const QString &k, const QString &v) { store.insert(k, v); });
    // The setting written before the store was installed is "off", so this text can come only from
    // the new store's "on".
    EXPECT_EQ(HVErrorUtil::showErrorWithNotification(event), localized("camera_main_piv_failed"));
    HVErrorUtil::showErrorWithNotification({{"type", "sd_card_status"}, {"param", "remove"}});
    EXPECT_EQ(store.value("sd_card_status"), QString("remove"));
}
