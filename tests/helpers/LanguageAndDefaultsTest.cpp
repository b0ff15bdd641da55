/*
 * Checks that the chosen language is stored as a record with a string table of its own while the
 * displayed texts do not follow it, and that values put into the defaults can be read back,
 * removed and written through to disk. The tests share the one store behind
 * UserDefaults::standard(), so what one step saves is still there for the next, and a step that
 * needs a key to be absent removes it first or uses a key of its own.
 */
#include "HVUserDefaultsUtils.h"
#include "InternationalControl.h"
#include "Localization.h"
#include "TestEnv.h"
#include "UserDefaults.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(LanguageAndDefaultsTest, LanguageRecordIsWrittenButNotUsedForTexts)
{
    InternationalControl::setUserlanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(InternationalControl::userLanguage(), QStringLiteral("zh-Hans"));
    EXPECT_FALSE(InternationalControl::bundle().isEmpty());
    EXPECT_EQ(localized("Back"), QStringLiteral("Back")); // the phone's language, English here

    InternationalControl::setUserlanguage(QStringLiteral("xx"));
    EXPECT_TRUE(InternationalControl::bundle().isEmpty()); // no such table

    // With the record gone, the language has to come from AppleLanguages, whose first entry,
    // zh-Hans, wins over en.
    UserDefaults::standard().removeObjectForKey(QStringLiteral("userLanguage"));
    UserDefaults::standard().setObjectForKey(QStringList{QStringLiteral("zh-Hans"), QStringLiteral("en")},
                                             QStringLiteral("AppleLanguages"));
    InternationalControl::initUserLanguage();
    EXPECT_EQ(InternationalControl::userLanguage(), QStringLiteral("zh-Hans"));
}

TEST(LanguageAndDefaultsTest, DefaultsWrapper)
{
    EXPECT_FALSE(HVUserDefaultsUtils::valueWithKey(QStringLiteral("k")).isValid());
    HVUserDefaultsUtils::saveValueForKey(QStringLiteral("v"), QStringLiteral("k"));
    EXPECT_EQ(HVUserDefaultsUtils::valueWithKey(QStringLiteral("k")).toString(), QStringLiteral("v"));
    HVUserDefaultsUtils::removeValueForKey(QStringLiteral("k"));
    EXPECT_FALSE(HVUserDefaultsUtils::valueWithKey(QStringLiteral("k")).isValid());
    // A flag that was never stored reads as false.
    EXPECT_FALSE(HVUserDefaultsUtils::boolValueWithKey(QStringLiteral("flag")));
    HVUserDefaultsUtils::saveBoolValueWithKey(true, QStringLiteral("flag"));
    EXPECT_TRUE(HVUserDefaultsUtils::boolValueWithKey(QStringLiteral("flag")));
}

// Every launch records the same language: storing a value the store already
// holds must not rewrite the file (a replace and a flush to disk each time).
TEST(LanguageAndDefaultsTest, StoringTheSameValueAgainLeavesTheFileAlone)
{
    UserDefaults &defaults = UserDefaults::standard();
    const auto fileId = [&defaults] {
        struct stat st = {};
        // The inode number serves as the file's identity: a file left alone keeps its inode, while
        // one put in its place brings another. A failed stat gives 0, which the ASSERT_NE below
        // turns into a failure.
        return ::stat(QFile::encodeName(defaults.fileName()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    defaults.setObjectForKey(QStringLiteral("zh-Hans"), QStringLiteral("userLanguage"));
    const ino_t written = fileId();
    ASSERT_NE(written, ino_t(0));

    defaults.setObjectForKey(QStringLiteral("zh-Hans"), QStringLiteral("userLanguage"));
    EXPECT_EQ(fileId(), written);

    defaults.setObjectForKey(QStringLiteral("en"), QStringLiteral("userLanguage"));
    EXPECT_NE(fileId(), written); // a change is written through
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("userLanguage")), QStringLiteral("en"));
}
