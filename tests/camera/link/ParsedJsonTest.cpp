#include "ParsedJson.h"
#include "HVJsonPaser.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>

namespace {

QString show(const QVariant &v)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact)) + QLatin1Char(' ') +
           QString::fromLatin1(v.typeName() ? v.typeName() : "invalid");
}

} // namespace

// Strict JSON reads as Qt's own parser reads it, value for value and type for type.
TEST(ParsedJson, ReadsStrictJsonAsQtDoes)
{
    const char *texts[] = {
        R"({"rval":0,"msg_id":1282,"listing":[{"ZRVK0001.mp4":"123 bytes|2016-05-01 10:22:11"},{"a b":"x"}]})",
        R"({"s":"a\"b\\c\/d\b\f\n\r\t","u":"\u00e9\u4e2d","pair":"\ud83d\ude00","utf8":"é中😀"})",
        R"({"n":[0,-5,1.5,-2.5e-3,1E3,9223372036854775807,-9223372036854775808,9223372036854775808]})",
        R"({"t":true,"f":false,"e":{},"a":[],"nested":{"x":[[1],[{"y":"z"}]]}})",
        " \r\n\t{ \"spaced\" : [ 1 , 2 ] , \"k\" : \"v\" } \n",
        R"({"dup":1,"dup":"last"})",
    };
    for (const char *text : texts) {
        const QByteArray bytes(text);
        const ParsedJson parsed = ParsedJson::parse(bytes);
        ASSERT_TRUE(parsed.isValid()) << text;
        const QVariant ours = parsed.toVariant();
        const QVariant qt = QJsonDocument::fromJson(bytes).toVariant();
        EXPECT_EQ(ours, qt) << text << "\n ours: " << show(ours).toStdString() << "\n   qt: " << show(qt).toStdString();
    }
}

TEST(ParsedJson, CameraLeniencyAndRefusals)
{
    // The camera writes control characters into texts unescaped.
    EXPECT_EQ(ParsedJson::parse("{\"ssid\":\"a\tb\x01\"}").value(u"ssid").toString(), QStringLiteral("a\tb\x01"));
    // null is an invalid QVariant, as the screens have always received it.
    EXPECT_EQ(ParsedJson::parse(R"({"z":null})").toVariantMap(), (QVariantMap{{"z", QVariant()}}));
    // Numbers past what a double holds read as 0 rather than infinity.
    EXPECT_EQ(ParsedJson::parse("[1e999]").toVariantList(), QVariantList{0.0});
    const char *bad[] = {
        R"({"a":})", R"({"a":1,})",  R"([1 2])", R"("\x")", R"("\u12")",     "-", "1.", "1e", R"({"a" 1})",
        "{a:1}",     R"({"a":1} x)", R"("open)", "tru",     R"({"a":[1,2})", "",  " ",
    };
    for (const char *text : bad)
        EXPECT_FALSE(ParsedJson::parse(QByteArray(text)).isValid()) << text;
    // Nesting is refused past the limit, not followed down the stack.
    const int limit = ParsedJson::kMaxDepth;
    EXPECT_TRUE(ParsedJson::parse(QByteArray(limit + 1, '[') + QByteArray(limit + 1, ']')).isValid());
    EXPECT_FALSE(ParsedJson::parse(QByteArray(limit + 2, '[') + QByteArray(limit + 2, ']')).isValid());
    EXPECT_FALSE(ParsedJson::parse(QByteArray(100000, '[')).isValid());
}

TEST(ParsedJson, MembersTextsAndPrefixes)
{
    const QByteArray text = R"({"msg_id":"1025", "param":[{"zeta":"on"},{"alpha":1}],"k\u0031":2,"msg_id":3})";
    const ParsedJson object = ParsedJson::parse(text);
    ASSERT_TRUE(object.isObject());
    EXPECT_EQ(object.size(), 4);
    EXPECT_EQ(object.value(u"msg_id"), QVariant(qint64(3))); // the last of a repeated name
    EXPECT_EQ(object.value("k1"), QVariant(qint64(2)));      // names are compared decoded
    EXPECT_FALSE(object.contains(u"zeta"));
    EXPECT_EQ(object.text(), text); // shared, byte for byte
    const ParsedJson param = object.member(u"param");
    EXPECT_EQ(param.text(), QByteArray(R"([{"zeta":"on"},{"alpha":1}])"));
    EXPECT_EQ(param.size(), 2);
    EXPECT_EQ(param.elements().at(0).members().at(0).first, QStringLiteral("zeta"));
    EXPECT_EQ(object.members().at(0).second.text(), QByteArray(R"("1025")"));

    const struct
    {
        QByteArray bytes;
        bool ok;
        qsizetype used;
        bool incomplete;
    } prefixes[] = {
        {R"({"a":1}{"b":2})", true, 7, false}, {R"({"a":[1,2)", false, 0, true}, {R"({"a":"x)", false, 0, true},
        {R"({"a":x})", false, 0, false},       {R"([1])", false, 0, false}, // only objects
    };
    for (const auto &c : prefixes) {
        ParsedJson out;
        qsizetype used = -1;
        bool incomplete = false;
        EXPECT_EQ(ParsedJson::parseObjectPrefix(c.bytes.constData(), c.bytes.size(), &out, &used, &incomplete), c.ok)
            << c.bytes.constData();
        if (c.ok) {
            EXPECT_EQ(used, c.used) << c.bytes.constData();
        }
        EXPECT_EQ(incomplete, c.incomplete) << c.bytes.constData();
    }
}

// What a screen receives: a listing stays parsed until read, and reads as the
// list it always was; a list "param" carries the object's text.
TEST(ParsedJson, ReplyMapsKeepListingsParsedUntilRead)
{
    const QByteArray listing = R"({"rval":0,"msg_id":1282,"listing":[{"A.mp4":"1 bytes|t"},{"B.jpg":"2 bytes|u"}]})";
    const QVariantMap reply = HVJsonPaser::replyMap(ParsedJson::parse(listing));
    const QVariant entries = reply.value(QStringLiteral("listing"));
    EXPECT_TRUE(entries.canConvert<QVariantList>());
    EXPECT_EQ(entries.toList(), QJsonDocument::fromJson(listing).toVariant().toMap().value("listing").toList());
    EXPECT_EQ(reply.value("msg_id").toInt(), 1282);
    EXPECT_FALSE(reply.contains(HVJsonPaser::kReplyTextKey));

    const QByteArray settings = R"({"rval":0,"msg_id":3,"param":[{"zeta":"on","alpha":"x"}]})";
    const QVariantMap settingsReply = HVJsonPaser::replyMap(ParsedJson::parse(settings));
    EXPECT_EQ(settingsReply.value(HVJsonPaser::kReplyTextKey).toByteArray(), settings);
    EXPECT_EQ(settingsReply.value("param").typeId(), QMetaType::QVariantList);
    EXPECT_EQ(HVJsonPaser::paserData(settings + listing).size(), 2);
}
