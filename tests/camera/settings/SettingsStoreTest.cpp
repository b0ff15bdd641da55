/*
 * Checks how the shared settings store is filled from the camera's reply and how single values are
 * read and written. A reply comes in as JSON text or as a parsed map; the objects in its param
 * list each give one setting. A fill replaces the whole store, while a single write only goes into
 * a store that has been filled. The last test takes OrderedJsonReader by itself, the reader that
 * keeps members in the order of the text.
 */
#include "HVManagerCenter.h"
#include "HVSettingPair.h"
#include "OrderedJsonReader.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

class SettingsStoreTest : public ::testing::Test
{
protected:
    // The store is shared by the whole process, so anything left by earlier tests is dropped
    // first.
    void SetUp() override { store()->setMutDicAllSetting(std::nullopt); }
    void TearDown() override { store()->setMutDicAllSetting(std::nullopt); }
    static HVManagerCenter *store() { return HVManagerCenter::sharedValueManager(); }
};

// Absent is a state of its own: a read gives an invalid QVariant, and a write does not create the
// store.
TEST_F(SettingsStoreTest, AbsentBeforeFirstFillDropsWrites)
{
    EXPECT_FALSE(store()->mutDicAllSetting().has_value());
    EXPECT_FALSE(HVManagerCenter::getValueWithPrama("video_resolution").isValid());
    HVManagerCenter::setValueForKey(QStringLiteral("record"), "app_status");
    EXPECT_FALSE(store()->mutDicAllSetting().has_value());
}

TEST_F(SettingsStoreTest, FillKeepsCameraTextAndLaterDuplicateWins)
{
    store()->getMutDicALLSetting(
        QByteArray(R"({"rval":0,"msg_id":3,"param":[{"video_resolution":"1920x1080 60P 16:9"},{"app_status":"idle"},)"
                   R"({"app_status":"vf"},{"quick_record_time":10}]})"));
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("video_resolution").toString(), "1920x1080 60P 16:9");
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("app_status").toString(), "vf");
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("quick_record_time").toInt(), 10);
    // Four elements, but app_status comes twice and takes one entry.
    EXPECT_EQ(store()->mutDicAllSetting()->size(), 3);
}

TEST_F(SettingsStoreTest, ElementNameIsTheMemberListedFirstInTheText)
{
    // "zz" sorts after "aa", so a sorted map would pick the wrong member.
    store()->getMutDicALLSetting(QByteArray(R"({"param":[{"zz_first":"1","aa_second":"2"}],"msg_id":3})"));
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("zz_first").toString(), "1");
    EXPECT_FALSE(HVManagerCenter::getValueWithPrama("aa_second").isValid());
}

TEST_F(SettingsStoreTest, SecondFillReplacesEverythingIncludingLocalWrites)
{
    store()->getMutDicALLSetting(QByteArray(R"({"param":[{"capture_mode":"burst quality"},{"piv_enable":"on"}]})"));
    HVManagerCenter::setValueForKey(QStringLiteral("precise quality"), "capture_mode");
    // The int must come back as an int; a store that turned values into text would fail here.
    HVManagerCenter::setValueForKey(0, "precise_self_remain_time");
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("capture_mode").toString(), "precise quality");
    const QVariant remain = HVManagerCenter::getValueWithPrama("precise_self_remain_time");
    EXPECT_EQ(remain.typeId(), QMetaType::Int);
    EXPECT_EQ(remain.toInt(), 0);

    store()->getMutDicALLSetting(QByteArray(R"({"param":[{"capture_mode":"burst quality"}]})"));
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("capture_mode").toString(), "burst quality");
    EXPECT_FALSE(HVManagerCenter::getValueWithPrama("piv_enable").isValid());
    EXPECT_FALSE(HVManagerCenter::getValueWithPrama("precise_self_remain_time").isValid());
}

// A reply that cannot be used counts as a fill with nothing in it: the old settings go, and the
// store is present but empty. The long run of open brackets would overflow the stack of a reader
// that recurses without a depth limit.
TEST_F(SettingsStoreTest, MalformedRepliesNeverCrashAndLeaveAnEmptyStore)
{
    const QList<QByteArray> replies = {
        R"({"rval":0,"msg_id":3})",
        R"({"param":[]})",
        R"({"param":"video_resolution"})",
        R"({"param":[1,"x",null,[],{}]})",
        R"({"param":[{"video_resolution":)",
        "not json at all",
        "",
        QByteArray(100000, '['),
    };
    for (const QByteArray &reply : replies) {
        // Puts one entry in first, so that an empty store afterwards proves that the reply cleared
        // it.
        store()->getMutDicALLSetting(QByteArray(R"({"param":[{"a":"b"}]})"));
        store()->getMutDicALLSetting(reply);
        ASSERT_TRUE(store()->mutDicAllSetting().has_value()) << reply.left(40).constData();
        EXPECT_TRUE(store()->mutDicAllSetting()->isEmpty()) << reply.left(40).constData();
    }
}

// Elements that are not objects are skipped without losing those around them. A null value still
// makes an entry, which reads as empty text, and a nested object is kept under its name.
TEST_F(SettingsStoreTest, NullAndMixedElementsKeepTheUsableOnes)
{
    store()->getMutDicALLSetting(
        QByteArray(R"({"param":[5,{"sw_version":null},"text",{"hw_version":"V22"},{"nested":{"a":1}}]})"));
    const auto settings = store()->mutDicAllSetting();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->value("sw_version").toString(), "");
    EXPECT_TRUE(settings->contains("sw_version"));
    EXPECT_EQ(settings->value("hw_version").toString(), "V22");
    EXPECT_TRUE(settings->contains("nested"));
}

// A parsed reply has lost the order of its members, since QVariantMap sorts by key. If it also
// carries its text under kReplyTextKey, the text is used and the list beside it ignored: zz is
// found, and PAL from the list is gone.
TEST_F(SettingsStoreTest, ParsedMapFillUsesTheParamListOrItsText)
{
    QVariantMap reply;
    reply.insert("param", QVariantList{QVariantMap{{"video_standard", "PAL"}}, QVariant(3)});
    store()->getMutDicALLSetting(reply);
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("video_standard").toString(), "PAL");

    reply.insert(HVManagerCenter::kReplyTextKey, QByteArray(R"({"param":[{"zz":"1","aa":"2"}]})"));
    store()->getMutDicALLSetting(reply);
    EXPECT_EQ(HVManagerCenter::getValueWithPrama("zz").toString(), "1");
    EXPECT_FALSE(HVManagerCenter::getValueWithPrama("video_standard").isValid());
}

TEST(OrderedJsonReaderTest, KeepsMemberOrderAndDecodesStrings)
{
    const auto value =
        OrderedJsonReader::parse(R"( {"b":1,"a":[true,false,null,-2.5e1],"c":"\u00e9\"\\\n\ud83d\ude00ü"} )");
    ASSERT_TRUE(value.has_value());
    ASSERT_EQ(value->keys.size(), 3u);
    EXPECT_EQ(value->keys[0], "b");
    EXPECT_EQ(value->keys[1], "a");
    EXPECT_EQ(value->member("c")->scalar.toString(), QString::fromUtf8("é\"\\\n😀ü"));
    EXPECT_EQ(value->member("a")->items[3].scalar.toDouble(), -25.0);
    // An unclosed object, a missing colon, a trailing comma, a leading zero, a second value and a
    // cut-off literal: each must give no value at all, not a partial one.
    for (const char *bad : {"{", "{\"a\" 1}", "[1,]", "01x", "{} {}", "tru"})
        EXPECT_FALSE(OrderedJsonReader::parse(bad).has_value()) << bad;
    // The camera writes control characters into texts unescaped: kept as written.
    const auto tab = OrderedJsonReader::parse("{\"ssid\":\"my\tcam\x01\"}");
    ASSERT_TRUE(tab.has_value());
    EXPECT_EQ(tab->member("ssid")->scalar.toString(), QString::fromLatin1("my\tcam\x01"));
}

} // namespace
