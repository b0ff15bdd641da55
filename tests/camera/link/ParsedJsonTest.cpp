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
    const char *bad[] = {
        R"({"a":})", R"({"a":1,})",  R"([1 2])", R"("\x")", R"("\u12")",     "-", "1.", "1e", R"({"a" 1})",
        "{a:1}",     R"({"a":1} x)", R"("open)", "tru",     R"({"a":[1,2})", "",  " ",
    };
    for (const char *text : bad)
        EXPECT_FALSE(ParsedJson::parse(QByteArray(text)).isValid()) << text;
    // Nesting is refused past the limit, not followed down the stack.
    const int limit = ParsedJson::kMaxDepth;
    EXPECT_TRUE(ParsedJson::parse(QByteArray(limit, '[') + QByteArray(limit, ']')).isValid());
    EXPECT_FALSE(ParsedJson::parse(QByteArray(limit + 1, '[') + QByteArray(limit + 1, ']')).isValid());
    EXPECT_FALSE(ParsedJson::parse(QByteArray(100000, '[')).isValid());
}

// An object of 64 levels (the limit) is read; one of 65 is not, whether it
// is parsed whole or read from the camera's stream.
TEST(ParsedJson, SixtyFourLevelsAreReadAndSixtyFiveAreNot)
{
    const auto nested = [](int levels) -> QByteArray {
        return QByteArray("{\"a\":").repeated(levels - 1) + "{\"msg_id\":7}" + QByteArray("}").repeated(levels - 1);
    };
    ASSERT_EQ(ParsedJson::kMaxDepth, 64);
    for (const int levels : {63, 64, 65, 66}) {
        const bool read = levels <= ParsedJson::kMaxDepth;
        EXPECT_EQ(ParsedJson::parse(nested(levels)).isValid(), read) << levels << " levels";
        const auto result = HVJsonPaser::split(nested(levels) + R"({"msg_id":7,"type":"next"})");
        ASSERT_EQ(result.objects.size(), read ? 2 : 1) << levels << " levels";
        EXPECT_EQ(result.objects.constLast().value(u"type").toString(), QStringLiteral("next"));
        if (read) {
            EXPECT_EQ(result.objects.constFirst().text(), nested(levels));
        }
    }
}

// A byte-order mark at the start of a name or a text is one of its
// characters: "\uFEFFbom.jpg" and "bom.jpg" are two names.
TEST(ParsedJson, KeepsAByteOrderMarkAtTheStartOfATextOrName)
{
    const QString bom = QString(QChar(0xFEFF));
    const struct
    {
        const char *name;
        QByteArray text;
        QString key;
        QString value;
    } cases[] = {
        {"raw, in a name",
         "{\"\xEF\xBB\xBF"
         "bom.jpg\":\"1 bytes\"}",
         bom + "bom.jpg", "1 bytes"},
        {"raw, in a value",
         "{\"k\":\"\xEF\xBB\xBF"
         "v\"}",
         "k", bom + "v"},
        {"raw, twice",
         "{\"\xEF\xBB\xBF\xEF\xBB\xBF"
         "b\":\"\"}",
         bom + bom + "b", ""},
        {"raw, after an escape",
         "{\"\\u0041\xEF\xBB\xBF"
         "b\":\"\"}",
         "A" + bom + "b", ""},
        {"escaped", R"({"\ufeffbom.jpg":""})", bom + "bom.jpg", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedJson parsed = ParsedJson::parse(c.text);
        ASSERT_TRUE(parsed.isValid());
        ASSERT_EQ(parsed.members().size(), 1);
        EXPECT_EQ(parsed.members().at(0).first, c.key);
        EXPECT_EQ(parsed.toVariantMap().firstKey(), c.key);
        EXPECT_EQ(parsed.members().at(0).second.toString(), c.value);
        EXPECT_TRUE(parsed.contains(c.key));
    }
    // Two names of a listing, two entries.
    const ParsedJson listing = ParsedJson::parse("{\"listing\":[{\"\xEF\xBB\xBF"
                                                 "bom.jpg\":\"1 bytes|t\"},"
                                                 "{\"bom.jpg\":\"2 bytes|t\"}]}");
    const QVariantList entries = HVJsonPaser::replyMap(listing).value(QStringLiteral("listing")).toList();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_NE(entries.at(0).toMap().firstKey(), entries.at(1).toMap().firstKey());
}

// The JSON grammar (RFC 8259), with the camera's one leniency: raw control
// characters inside strings.
TEST(ParsedJson, FollowsTheJsonGrammar)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct
    {
        QByteArray text;
        QVariant value; // of the one member; invalid when the text is refused
    } cases[] = {
        {"{\"a\":\"tab\there\x01\x1f\x7f\"}", QStringLiteral("tab\there\x01\x1f\x7f")},
        {"{\"a\":\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf\"}",
         QString::fromUtf8("\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf")},
        {R"({"a":"\ud800"})", QString(QChar(0xd800))}, // an escape names any unit
        {R"({"a":-0})", qint64(0)},
        {R"({"a":0.5e-3})", 0.0005},
        {R"({"a":10E+2})", 1000.0},
        {R"({"a":1e400})", kInf},
        {R"({"a":-123456789e999})", -kInf},
        {"{\"a\":" + QByteArray(400, '9') + "}", kInf},
        {R"({"a":1e-400})", 0.0},
        {R"({"a":01})", {}},
        {R"({"a":-01})", {}},
        {R"({"a":00})", {}},
        {R"({"a":1.})", {}},
        {R"({"a":.5})", {}},
        {R"({"a":+1})", {}},
        {R"({"a":1e+})", {}},
        {R"({"a":"\x"})", {}},
        {R"({"a":"\u12g4"})", {}},
        {"{\"a\":\"\xff\"}", {}},                 // not UTF-8 at all
        {"{\"a\":\"\xc3\"}", {}},                 // cut short
        {"{\"a\":\"\xc0\xaf\"}", {}},             // overlong
        {"{\"a\":\"\xe0\x80\xaf\"}", {}},         // overlong
        {"{\"a\":\"\xed\xa0\x80\"}", {}},         // a surrogate
        {"{\"a\":\"\xf4\x90\x80\x80\"}", {}},     // past U+10FFFF
        {"{\"a\":\"\xf8\x88\x80\x80\x80\"}", {}}, // five bytes
        {"{\"\xc3\xa9\xff\":1}", {}},             // names too
        {"{\"a\":1\x0b}", {}},                    // white space is four bytes only
        {"{\"a\":\xc2\xa0"
         "1}",
         {}},
    };
    for (const auto &c : cases) {
        const ParsedJson parsed = ParsedJson::parse(c.text);
        if (!c.value.isValid()) {
            EXPECT_FALSE(parsed.isValid()) << c.text.toStdString();
            continue;
        }
        ASSERT_TRUE(parsed.isValid()) << c.text.toStdString();
        const QVariant value = parsed.members().at(0).second.toVariant();
        EXPECT_EQ(value, c.value) << c.text.toStdString() << " -> " << show(value).toStdString();
    }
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

// What a screen receives: a listing or a list "param" stays parsed until
// read, and reads as the list it always was; a list "param" also carries the
// object's text.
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
    const QVariant param = settingsReply.value("param");
    EXPECT_TRUE(param.canConvert<QVariantList>());
    EXPECT_EQ(param.toList(), QJsonDocument::fromJson(settings).toVariant().toMap().value("param").toList());
    EXPECT_EQ(HVJsonPaser::paserData(settings + listing).size(), 2);
}
