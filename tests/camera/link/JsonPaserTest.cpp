#include "HVJsonPaser.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Feeds chunks to the splitter the way the link does and returns the msg_ids
// (or "type" of events) of the objects, in order.
QStringList feed(const QList<QByteArray> &chunks, QByteArray *rest = nullptr)
{
    QByteArray buffer;
    HVJsonPaser::ScanState state;
    QStringList out;
    for (const QByteArray &chunk : chunks) {
        buffer.append(chunk);
        const auto result = HVJsonPaser::split(buffer, &state);
        buffer.remove(0, result.consumed);
        for (const ParsedJson &o : result.objects)
            out << (o.contains(QStringLiteral("type")) ? o.value(QStringLiteral("type")).toString()
                                                       : o.value(QStringLiteral("msg_id")).toString());
    }
    if (rest)
        *rest = buffer;
    return out;
}

struct SplitCase
{
    const char *name;
    QList<QByteArray> chunks;
    QStringList expected;
    QByteArray rest;
};

} // namespace

TEST(HVJsonPaser, SplitsStreamsIntoObjectsExactlyOnce)
{
    const QByteArray euro = QByteArray("\xe2\x82\xac"); // three-byte UTF-8 character
    const QList<SplitCase> cases = {
        {"reply and event in one read",
         {R"({"rval":0,"msg_id":3}{"msg_id":7,"type":"vf_start"})"},
         {"3", "vf_start"},
         ""},
        {"reply split mid-string", {R"({"rval":0,"msg_id":1,"type":"cam)", R"(era_clock"})"}, {"camera_clock"}, ""},
        {"split inside a multi-byte character",
         {QByteArray(R"({"msg_id":7,"type":"a)") + euro.left(2), euro.mid(2) + QByteArray(R"("})")},
         {QString::fromUtf8("a\xe2\x82\xac")},
         ""},
        {"braces inside strings", {R"({"msg_id":7,"type":"}{\"}"})", R"({"rval":0,"msg_id":2})"}, {"}{\"}", "2"}, ""},
        {"white space between objects", {" \r\n{\"msg_id\":1}\n\t {\"msg_id\":2} \n"}, {"1", "2"}, ""},
        {"inner object closes at the end of a read", {R"({"msg_id":3,"param":[{"a":"b"})", R"(]})"}, {"3"}, ""},
        {"stray bytes and a stray brace are skipped", {"garbage}}{\"msg_id\":5}"}, {"5"}, ""},
        {"bad object does not stop the next", {R"({"msg_id":1,,}{"msg_id":2})"}, {"2"}, ""},
        {"unfinished object stays", {R"({"msg_id":9}{"msg_id":)"}, {"9"}, R"({"msg_id":)"},
        {"one byte at a time", {"{", "\"", "m", "s", "g", "_", "i", "d", "\"", ":", "4", "}"}, {"4"}, ""},
        {"escaped backslash before the closing quote",
         {R"({"msg_id":7,"type":"x\\"})", R"({"msg_id":8})"},
         {"x\\", "8"},
         ""},
        // A damaged object costs only itself: the objects that its stray quote
        // or missing brace swallowed are found from the next opening brace.
        {"objects swallowed by a damaged one",
         {R"({"msg_id":1,"param":{"a":1}{"msg_id":7,"type":"ev"}}{"msg_id":2})"},
         {"", "ev", "2"},
         ""},
        {"control character in a text", {"{\"msg_id\":7,\"type\":\"a\tb\"}"}, {"a\tb"}, ""},
        // A damaged object shows itself by a byte the grammar cannot take;
        // what follows is read at once.
        {"damaged reply, then an event",
         {R"({"rval":0,"msg_id":1,"type":"wifi_ssid","param":"my"cam"})", R"({"msg_id":7,"type":"ev"})"},
         {"ev"},
         ""},
        {"object swallowed by an open string",
         {R"({"rval":0,"msg_id":1,"param":"my{"msg_id":7,"type":"swallowed"})", R"({"msg_id":2})"},
         {"swallowed", "2"},
         ""},
        {"stray brace before an object", {R"({ {"msg_id":3})"}, {"3"}, ""},
    };
    for (const SplitCase &c : cases) {
        QByteArray rest;
        EXPECT_EQ(feed(c.chunks, &rest), c.expected) << c.name;
        EXPECT_EQ(rest, c.rest) << c.name;
    }
}

// Whatever the bytes, reading stays linear: an object nested too deep is
// passed over once, as a whole; the objects open around a damaged byte are
// not read again; nesting that never closes holds nothing up once a byte
// shows it broken. The grammar reads each byte a few times at most, in one
// read or in TCP-sized pieces.
TEST(HVJsonPaser, HostileNestingIsReadInLinearTime)
{
    const QByteArray after = R"({"msg_id":7,"type":"after"})";
    const QByteArray next = R"({"msg_id":7,"type":"next"})";
    // Two objects read from one text, one's strings the other's structure.
    const QByteArray twoReadings = "{\"{\":\":\"," + QByteArray("\",\":\":\",").repeated(20000) + "x";
    const struct
    {
        const char *name;
        QByteArray stream;
        QStringList expected;
    } cases[] = {
        {"32,000 levels",
         QByteArray("{\"a\":").repeated(32000) + "1" + QByteArray("}").repeated(32000) + after,
         {"after"}},
        {"32,000 levels of lists",
         "{\"a\":" + QByteArray("[").repeated(32000) + QByteArray("]").repeated(32000) + "}" + after,
         {"after"}},
        {"damaged 32,000 levels down", QByteArray("{\"a\":").repeated(32000) + "x" + after, {"after"}},
        {"damaged far behind 60 open levels",
         QByteArray("{\"a\":").repeated(60) + "[" + QByteArray("1,").repeated(50000) + "x" + after,
         {"after"}},
        {"nesting that never closes", QByteArray("[{\"\":").repeated(50000) + after + next, {"after", "next"}},
        {"open braces", QByteArray("{").repeated(100000) + after, {"after"}},
        {"two readings of one text", twoReadings + after, {"after"}},
    };
    for (const auto &c : cases) {
        for (const qsizetype piece : {c.stream.size(), qsizetype(1448)}) {
            QByteArray buffer;
            HVJsonPaser::ScanState state;
            QStringList types;
            for (qsizetype pos = 0; pos < c.stream.size(); pos += piece) {
                buffer.append(c.stream.mid(pos, piece));
                const auto result = HVJsonPaser::split(buffer, &state);
                buffer.remove(0, result.consumed);
                for (const ParsedJson &o : result.objects)
                    types << o.value(u"type").toString();
            }
            EXPECT_EQ(types, c.expected) << c.name << ", pieces of " << piece;
            EXPECT_LE(state.bytesRead, 3 * c.stream.size()) << c.name << ", pieces of " << piece;
        }
    }
}

// Fed in pieces of the given size (all at once for 0): the objects and the
// refused ones in arrival order, as "msg_id" or "type", refused ones marked.
QStringList feedWithRefusals(const QByteArray &stream, qsizetype piece)
{
    QByteArray buffer;
    HVJsonPaser::ScanState state;
    QStringList out;
    const auto label = [](const ParsedJson &o) {
        return o.contains(u"type") ? o.value(u"type").toString() : o.value(u"msg_id").toString();
    };
    for (qsizetype pos = 0; pos < stream.size(); pos += piece ? piece : stream.size()) {
        buffer.append(stream.mid(pos, piece ? piece : stream.size()));
        const auto result = HVJsonPaser::split(buffer, &state);
        buffer.remove(0, result.consumed);
        qsizetype r = 0;
        for (qsizetype k = 0; k <= result.objects.size(); ++k) {
            while (r < result.refused.size() && result.refused.at(r).before == k)
                out << "refused " + result.refused.at(r++).object.value(u"msg_id").toString();
            if (k < result.objects.size())
                out << label(result.objects.at(k));
        }
    }
    return out;
}

// A reply that is JSON but for a name that is not UTF-8 (Latin-1 from a FAT
// card, a surrogate pair in CESU-8) is refused, and its message id is still
// known wherever it stands; what the grammar itself refuses stays plain
// damage. The objects behind and inside are read as before, in any cutting.
TEST(HVJsonPaser, TextThatIsNotUtf8IsRefusedWithItsMessageId)
{
    const QByteArray after = R"({"msg_id":7,"type":"after"})";
    const struct
    {
        const char *name;
        QByteArray stream;
        QStringList expected;
    } cases[] = {
        {"Latin-1 name in a listing",
         "{\"rval\":0,\"msg_id\":1282,\"listing\":[{\"caf\xE9.jpg\":\"1 bytes|t\"},{\"ok.jpg\":\"2 bytes|t\"}]}" +
             after,
         {"refused 1282", "", "after"}},
        {"CESU-8 pair in a name",
         "{\"rval\":0,\"msg_id\":1282,\"listing\":[{\"a\xED\xA0\xBD\xED\xB8\x80.jpg\":\"1 bytes|t\"}]}" + after,
         {"refused 1282", "after"}},
        {"message id after the listing",
         "{\"rval\":0,\"listing\":[{\"x\":{\"\xE9\xE9\":[\"\xFF\"]}}],\"msg_id\":1282}" + after,
         {"refused 1282", "after"}},
        {"damaged event, then the reply",
         "{\"msg_id\":7,\"type\":\"caf\xE9\"}" + QByteArray(R"({"rval":0,"msg_id":1282,"listing":[]})") + after,
         {"refused 7", "1282", "after"}},
        {"bad byte outside a string is damage", "{\"rval\":0,\"msg_id\":1282,\xE9}" + after, {"after"}},
        {"bad text and then damage", "{\"msg_id\":1282,\"a\":\"\xE9\",x}" + after, {"after"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feedWithRefusals(c.stream, 0), c.expected);
        for (qsizetype piece = 1; piece < 8; ++piece)
            EXPECT_EQ(feedWithRefusals(c.stream, piece), c.expected) << "pieces of " << piece;
    }
    // Reading stays linear however much bad text an object holds, however deep.
    const QByteArray bad = QByteArray("{\"a\":[").repeated(30) + "\"" + QByteArray(200000, '\xE9') + "\"" +
                           QByteArray("]}").repeated(30) + after;
    HVJsonPaser::ScanState state;
    const auto result = HVJsonPaser::split(bad, &state);
    ASSERT_EQ(result.refused.size(), 1);
    ASSERT_EQ(result.objects.size(), 1);
    EXPECT_LE(state.bytesRead, 3 * bad.size());
}

TEST(HVJsonPaser, RandomChunkingGivesTheSameObjects)
{
    QByteArray stream;
    QStringList expected;
    for (int i = 0; i < 500; ++i) {
        if (i % 3 == 0) {
            stream += "{\"msg_id\":7,\"type\":\"ev" + QByteArray::number(i) + "\",\"param\":\"{x}\"}";
            expected << QStringLiteral("ev%1").arg(i);
        } else {
            stream += "{\"rval\":0,\"msg_id\":" + QByteArray::number(i) + "}";
            expected << QString::number(i);
        }
    }
    QRandomGenerator rng(42);
    QList<QByteArray> chunks;
    for (qsizetype pos = 0; pos < stream.size();) {
        const qsizetype n = qMin<qsizetype>(1 + rng.bounded(40), stream.size() - pos);
        chunks << stream.mid(pos, n);
        pos += n;
    }
    EXPECT_EQ(feed(chunks), expected);
}

// An object is read on from where its last piece ended: wherever the stream
// is cut (inside a name, an escape, a number, a literal, a damaged object, an
// object past the size limit), the objects, their values and the bytes left
// are those of reading it in one piece.
TEST(HVJsonPaser, AnyCuttingGivesWhatOneReadGives)
{
    const QByteArray stream =
        R"({"rval":0,"msg_id":1282,"listing":[{"A.mp4":"1 bytes|t"},{"B \u00e9\"q.jpg":"2|u"}]})"
        R"( {"msg_id":7,"type":"a\\b","param":-12.5e-1}{"msg_id":3,"param":[{"x":true},{"y":null},{"z":[false]}]})"
        R"({"msg_id":1,,}{"msg_id":2,"param":{"a":1}{"msg_id":7,"type":"swallowed"}})"
        R"({"msg_id":4,"param":"long long long long long long long long long long long long long long long long long long long long long long long long long text"})"
        R"(}}{"msg_id":5,"param":tru}{"msg_id":6,"param":9223372036854775808}{"msg_id":8,"param":"\u12)"
        R"(g"}{"msg_id":9,"param":{"deep":{"deeper":["x"]}}}{"msg_id":10,"param":)";
    // Small enough that the long text goes over it.
    constexpr qsizetype kLimit = 120;
    auto read = [&](const QList<qsizetype> &cuts) {
        QByteArray buffer;
        HVJsonPaser::ScanState state;
        QStringList objects;
        qsizetype from = 0;
        QList<qsizetype> ends = cuts;
        ends << stream.size();
        for (const qsizetype end : ends) {
            buffer.append(stream.mid(from, end - from));
            from = end;
            const auto result = HVJsonPaser::split(buffer, &state, kLimit);
            buffer.remove(0, result.consumed);
            for (const ParsedJson &o : result.objects)
                objects << QString::fromUtf8(QJsonDocument::fromVariant(o.toVariant()).toJson(QJsonDocument::Compact));
        }
        return std::make_pair(objects, buffer);
    };
    const auto whole = read({});
    ASSERT_EQ(whole.first.size(), 7) << whole.first.join('\n').toStdString();
    EXPECT_EQ(whole.second, QByteArray(R"({"msg_id":10,"param":)"));
    // Every single cut, then random cuttings into small pieces.
    for (qsizetype cut = 1; cut < stream.size(); ++cut)
        EXPECT_EQ(read({cut}), whole) << "cut at " << cut;
    QRandomGenerator rng(16);
    for (int round = 0; round < 200; ++round) {
        QList<qsizetype> cuts;
        for (qsizetype pos = 1 + rng.bounded(12); pos < stream.size(); pos += 1 + rng.bounded(12))
            cuts << pos;
        EXPECT_EQ(read(cuts), whole) << "round " << round;
    }
}

// Objects from the stream record their members; a member list or object is
// read when someone reads it, and reads as a whole read gives it.
TEST(HVJsonPaser, NestedValuesReadWhenAsked)
{
    const QByteArray text = R"({"msg_id":3,"param":[{"b":"\u00e9","a":[1,{"c":2.5}]},{"k":"v"}],"o":{"x":{"y":[]}}})";
    HVJsonPaser::ScanState state;
    const auto result = HVJsonPaser::split(text, &state);
    ASSERT_EQ(result.objects.size(), 1);
    const ParsedJson object = result.objects.first();
    const ParsedJson whole = ParsedJson::parse(text);
    EXPECT_EQ(object.toVariant(), QJsonDocument::fromJson(text).toVariant());
    EXPECT_EQ(object.member(u"param").size(), 2);
    EXPECT_EQ(object.member(u"param").toVariantList(), whole.member(u"param").toVariantList());
    EXPECT_EQ(object.member(u"o").toVariantMap(), whole.member(u"o").toVariantMap());
    EXPECT_EQ(object.member(u"o").member(u"x").text(), QByteArray(R"({"y":[]})"));
    EXPECT_EQ(object.member(u"param").elements().at(0).members().at(0).first, QStringLiteral("b"));
    EXPECT_EQ(object.member(u"param").text(), whole.member(u"param").text());
}

TEST(HVJsonPaser, StopsAfterABatchAndResumesWhereItStopped)
{
    QByteArray buffer;
    for (int i = 0; i < 10; ++i)
        buffer += "{\"msg_id\":" + QByteArray::number(i) + "}";
    buffer += "{\"msg_id\":";
    HVJsonPaser::ScanState state;
    QList<int> ids;
    for (int round = 0; round < 10; ++round) {
        const auto result = HVJsonPaser::split(buffer, &state, HVJsonPaser::kMaxObjectSize, 4);
        EXPECT_LE(result.objects.size(), 4);
        for (const ParsedJson &o : result.objects)
            ids << o.value("msg_id").toInt();
        buffer.remove(0, result.consumed);
        if (!result.more)
            break;
    }
    EXPECT_EQ(ids, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(buffer, QByteArray("{\"msg_id\":"));
    EXPECT_EQ(HVJsonPaser::openObjectStart(state), 0);
}

// A budget of bytes bounds each split where no object is there to count (a
// flood of objects that fail at once), and the next split goes on where it
// stopped.
TEST(HVJsonPaser, StopsAfterABudgetOfBytesAndResumesWhereItStopped)
{
    const QByteArray after = R"({"msg_id":7,"type":"after"})";
    for (const QByteArray &filler :
         {QByteArray(300000, '{'), QByteArray("{ ").repeated(150000), QByteArray("{\"a\"").repeated(75000)}) {
        QByteArray buffer = filler + after;
        HVJsonPaser::ScanState state;
        QStringList types;
        int splits = 0;
        for (;; ++splits) {
            ASSERT_LT(splits, 100);
            const qint64 before = state.offset + state.pos;
            const auto result = HVJsonPaser::split(buffer, &state, HVJsonPaser::kMaxObjectSize, 0, 4096);
            EXPECT_LE(state.offset + state.pos - before, 4096 + qint64(after.size()));
            for (const ParsedJson &o : result.objects)
                types << o.value(u"type").toString();
            buffer.remove(0, result.consumed);
            if (!result.more)
                break;
        }
        EXPECT_EQ(types, QStringList{"after"});
        EXPECT_GE(splits, filler.size() / 4096);
    }
}

TEST(HVJsonPaser, OversizedObjectIsDroppedAndTheStreamRecovers)
{
    QByteArray buffer = "{\"msg_id\":1,\"param\":\"" + QByteArray(200, 'x');
    HVJsonPaser::ScanState state;
    auto result = HVJsonPaser::split(buffer, &state, 100);
    EXPECT_TRUE(result.objects.isEmpty());
    buffer.remove(0, result.consumed);
    buffer += "\"}{\"msg_id\":2}";
    result = HVJsonPaser::split(buffer, &state, 100);
    ASSERT_EQ(result.objects.size(), 1);
    EXPECT_EQ(result.objects.first().value("msg_id").toInt(), 2);
}

TEST(HVJsonPaser, IntegerValueTakesTheLeadingIntegerOfNumbersAndTexts)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const struct
    {
        QVariant value;
        qint64 expected;
    } cases[] = {
        {QVariant(1025), 1025},
        {QVariant(-21.0), -21},
        {QVariant(QStringLiteral("1025")), 1025},
        {QVariant(QStringLiteral(" -3 ")), -3},
        {QVariant(QStringLiteral("12345 bytes")), 12345},
        {QVariant(QStringLiteral("+7")), 7},
        {QVariant(QStringLiteral("99999999999999999999999")), kMax},
        {QVariant(QStringLiteral("-99999999999999999999999")), kMin},
        {QVariant(1e300), kMax},
        {QVariant(-1e300), kMin},
        {QVariant(QStringLiteral("abc")), -1},
        {QVariant(QStringLiteral("")), -1},
        {QVariant(), -1},
        {QVariant(QVariantList{1}), -1},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HVJsonPaser::integerValue(c.value, -1), c.expected) << c.value.toString().toStdString();
    EXPECT_EQ(HVJsonPaser::intValue(QVariant(QStringLiteral("99999999999"))), std::numeric_limits<int>::max());
    EXPECT_EQ(HVJsonPaser::intValue(QVariant(-1e20)), std::numeric_limits<int>::min());
}
