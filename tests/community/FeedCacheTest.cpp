// The square's feed: its model, its request against a loopback server and its
// SQLite cache file.
#include "FeedArchive.h"
#include "FeedCacheDamage.h"
#include "FeedCacheSupport.h"
#include "JNFeedCacheTool.h"
#include "JNFirstSquareJSON.h"
#include "JNFirstSquareProperties.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "TestEnv.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

QVariantMap feed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).toVariant().toMap();
}

// The rows and the schema of the cache file, read with a connection of our own.
struct CacheFile
{
    QStringList schema;
    QList<QByteArray> rows;
};

CacheFile readCacheFile()
{
    CacheFile file;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(JNFeedCacheTool::databasePath());
        EXPECT_TRUE(db.open());
        QSqlQuery schema(QStringLiteral("select sql from sqlite_master where type = 'table' and name = "
                                        "'t_totalInfo'"),
                         db);
        while (schema.next())
            file.schema << schema.value(0).toString();
        QSqlQuery rows(QStringLiteral("select dict from t_totalInfo order by id"), db);
        while (rows.next())
            file.rows << rows.value(0).toByteArray();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    return file;
}

} // namespace

TEST(FeedModel, KeepsTheSixMembersAndTellsAbsentFromEmpty)
{
    const auto model = JNFirstSquareProperties::fromDictionary(feed(R"({
        "code": 20000, "picInfoData": [{"thumbnailUrl": "t", "picUrl": "p"}], "typeInfoData": [],
        "recommendData": [], "videoInfoData": [1, 2], "extra": "dropped", "indexCarouselData": "not a list"})"));
    EXPECT_EQ(model->code(), QStringLiteral("20000")) << "a numeric code reads as its text";
    EXPECT_EQ(model->picInfoData().size(), 1);
    EXPECT_TRUE(model->indexCarouselData().isEmpty());
    const QVariantMap back = model->toDictionary();
    EXPECT_EQ(back.keys(), (QStringList{"code", "picInfoData", "recommendData", "typeInfoData", "videoInfoData"}))
        << "no carousel (it was no array) and nothing unknown";
    EXPECT_EQ(back.value("typeInfoData").toList().size(), 0) << "an empty list stays a present, empty list";
    EXPECT_TRUE(JNFirstSquareProperties::fromDictionary(back)->toDictionary() == back);
}

TEST(FeedModel, OnlyASuccessfulReplyWithListsIsAFeedToKeep)
{
    struct Case
    {
        const char *json;
        bool complete;
    };
    const Case cases[] = {
        {R"({"code": "20000", "typeInfoData": []})", true},
        {R"({"code": 20000, "picInfoData": [{}]})", true},
        {R"({"code": "20000", "indexCarouselData": []})", true},
        {R"({"code": "20000", "recommendData": [], "videoInfoData": []})", false}, // none the square shows
        {R"({"code": "50000", "msg": "server busy"})", false},
        {R"({"code": "50000", "typeInfoData": [], "picInfoData": []})", false},
        {R"({"typeInfoData": [], "picInfoData": []})", false}, // no code at all
        {R"({})", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JNFirstSquareProperties::fromDictionary(feed(c.json))->isCompleteFeed(), c.complete) << c.json;
}

TEST(FeedModel, ACodeBeyondSixtyFourBitsIsNoCode)
{
    for (const char *json : {R"({"code": 1e300, "typeInfoData": []})", R"({"code": -1e19, "typeInfoData": []})"}) {
        const auto model = JNFirstSquareProperties::fromDictionary(feed(json));
        EXPECT_FALSE(model->toDictionary().contains("code")) << json;
        EXPECT_FALSE(model->isCompleteFeed()) << json;
    }
    EXPECT_EQ(JNFirstSquareProperties::fromDictionary(feed(R"({"code": 2.0e4})"))->code(), QStringLiteral("20000"));
}

TEST(FeedRequest, AcceptsOnlyAJsonObjectServedAsTextHtml)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    qputenv("ZORVIK_SERVER_URL", server.baseUrl().toUtf8());
    struct Case
    {
        int status;
        const char *contentType;
        QByteArray body;
        bool ok;
    };
    const QByteArray object = R"({"code":"20000","typeInfoData":[{"typeId":7}],"junk":1})";
    const Case cases[] = {
        {200, "text/html", object, true},         {200, "text/html; charset=utf-8", object, true},
        {200, "application/json", object, false}, // valid JSON under another type
        {500, "text/html", object, false},        {200, "text/html", "<html>busy</html>", false},
        {200, "text/html", "[1, 2]", false}, // not an object
    };
    QObject context;
    for (const Case &c : cases) {
        LoopbackHttpServer::Response response;
        response.status = c.status;
        response.contentType = QString::fromLatin1(c.contentType);
        response.body = c.body;
        server.setReply(QStringLiteral("/index/allData"), response);
        bool called = false;
        std::shared_ptr<JNFirstSquareProperties> model;
        QString error;
        JNFirstSquareJSON::loadDataWithBlock(&context,
                                             [&](std::shared_ptr<JNFirstSquareProperties> m, const QString &e) {
                                                 called = true;
                                                 model = std::move(m);
                                                 error = e;
                                             });
        EXPECT_FALSE(called) << "the request never answers inside the call";
        ASSERT_TRUE(waitUntil([&] { return called; }, 20000));
        EXPECT_EQ(model != nullptr, c.ok) << c.contentType << " " << c.body.constData();
        EXPECT_EQ(error.isEmpty(), c.ok);
        if (model) {
            EXPECT_EQ(model->typeInfoData().size(), 1);
            EXPECT_FALSE(model->toDictionary().contains("junk"));
        }
    }
    const QList<LoopbackHttpServer::Request> requests = server.requests(QStringLiteral("/index/allData"));
    ASSERT_EQ(requests.size(), int(std::size(cases)));
    EXPECT_EQ(requests.first().method, QStringLiteral("GET"));
    EXPECT_TRUE(requests.first().rawQuery.isEmpty());
    qputenv("ZORVIK_SERVER_URL", "http://127.0.0.1:9");
}

TEST(FeedCache, OneRowWithTheLastFeedInTheDocumentsFolder)
{
    EXPECT_EQ(JNFeedCacheTool::databasePath(), QDir(testHome()).filePath("Documents/totalInfo.sqlite"))
        << "the documents folder of this home";
    ASSERT_TRUE(cachedDictionary().has_value());
    EXPECT_TRUE(cachedDictionary()->isEmpty()) << "an empty table is an empty dictionary";
    EXPECT_TRUE(QFile::exists(JNFeedCacheTool::databasePath())) << "created on first use";

    const QVariantMap first = feed(R"({"code":"20000","typeInfoData":[{"typeId":1,"typeName":"Surf"}]})");
    const QVariantMap second = feed(R"({"code":"20000","picInfoData":[{"picUrl":"http://x/1.jpg"}]})");
    JNFeedCacheTool::addTotalInfo(first);
    JNFeedCacheTool::addTotalInfo(second);
    EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(second));

    const CacheFile file = readCacheFile();
    EXPECT_EQ(file.schema, QStringList{"CREATE TABLE t_totalInfo (id integer primary key autoincrement, dict blob)"});
    ASSERT_EQ(file.rows.size(), 1) << "each write drops the table and inserts one row";
    EXPECT_EQ(JNFeedCacheTool::unarchive(file.rows.first()), std::optional<QVariantMap>(second));
}

TEST(FeedCache, ReadStartedAheadServesTheNextReadUnlessAWriteCameBetween)
{
    const QVariantMap first = feed(R"({"code":"20000","typeInfoData":[{"typeId":1,"typeName":"Surf"}]})");
    const QVariantMap second = feed(R"({"code":"20000","picInfoData":[{"picUrl":"http://x/2.jpg"}]})");
    JNFeedCacheTool::addTotalInfo(first);

    JNFeedCacheTool::prefetchCache();
    EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(first));

    // A write after the read started: the next read sees the write.
    JNFeedCacheTool::prefetchCache();
    JNFeedCacheTool::addTotalInfo(second);
    EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(second));
}

// The main thread never waits for the cache's thread: while that thread is
// held, a write and two reads return at once; the reads answer on the main
// thread once it is free, after the write asked for before them, and a read
// whose context has gone answers nobody.
TEST(FeedCache, TheMainThreadNeverWaitsForTheCacheThread)
{
    const QVariantMap written = feed(R"({"code":"20000","typeInfoData":[{"typeId":9,"typeName":"Dive"}]})");
    CacheThreadHold hold;
    JNFeedCacheTool::addTotalInfo(written);
    auto gone = std::make_unique<QObject>();
    bool goneAnswered = false;
    JNFeedCacheTool::getCachedFeed(gone.get(), [&](const std::optional<QCborMap> &) { goneAnswered = true; });
    gone.reset();
    QObject context;
    std::optional<std::optional<QVariantMap>> answer;
    QThread *answeredOn = nullptr;
    JNFeedCacheTool::getCache(&context, [&](const std::optional<QVariantMap> &dictionary) {
        answer = dictionary;
        answeredOn = QThread::currentThread();
    });
    EXPECT_FALSE(answer.has_value()) << "no answer inside the call";

    hold.open();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 20000));
    EXPECT_TRUE(hold.openedByTheTest()) << "the calls returned while the cache's thread was held";
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(*answer, std::optional<QVariantMap>(written)) << "the write asked for first is read";
    EXPECT_FALSE(goneAnswered) << "its context had gone before the answer came";
}

// The launch draws the cached feed without reading its lists: they count and
// convert when first asked, the hot photos also as a job for another thread,
// and the model they make is the one the dictionary makes.
TEST(FeedCache, TheModelReadsTheCachedListsWhenFirstAsked)
{
    const QVariantMap dictionary = feed(R"({"code":"20000","typeInfoData":[{"typeId":1,"typeName":"Surf"}],
        "picInfoData":[{"picUrl":"http://x/1.jpg"},{"picUrl":"http://x/2.jpg"},{"picUrl":"http://x/3.jpg"}]})");
    JNFeedCacheTool::addTotalInfo(dictionary);
    const std::optional<QCborMap> cached = cachedFeed();
    ASSERT_TRUE(cached.has_value());
    const auto model = JNFirstSquareProperties::fromCbor(*cached);
    EXPECT_TRUE(model->isCompleteFeed());
    EXPECT_EQ(model->picInfoCount(), 3);
    const std::function<QVariantList()> reader = model->picInfoReader();
    ASSERT_TRUE(reader);
    model->setPicInfoData(reader());
    EXPECT_FALSE(model->picInfoReader()) << "read: nothing left to read";
    EXPECT_EQ(model->picInfoData().value(2).toMap().value("picUrl"), QStringLiteral("http://x/3.jpg"));
    EXPECT_EQ(model->toDictionary(), JNFirstSquareProperties::fromDictionary(dictionary)->toDictionary());
}

// A kept list's length is read from its head, whatever the sizes of the heads
// before its items (the list's, and the encoded bytes' around it).
TEST(FeedCache, AKeptListCountsAtEveryLengthOfItsHead)
{
    for (const int count : {0, 23, 24, 255, 256, 65535, 65536}) {
        QVariantList photos;
        for (int i = 0; i < count; ++i)
            photos.append(i);
        const std::optional<QCborMap> kept =
            JNFeedCacheTool::unarchiveFeed(JNFeedCacheTool::archive({{QStringLiteral("picInfoData"), photos}}));
        ASSERT_TRUE(kept.has_value());
        const QCborValue member = kept->value(QStringLiteral("picInfoData"));
        ASSERT_TRUE(JNFeedCacheTool::isList(member) && !member.isArray()) << count << ": kept unread";
        EXPECT_EQ(JNFeedCacheTool::listLength(member), count);
    }
}

// A cache an earlier version wrote (a data-stream archive) is still shown at
// the next launch; what the current archive keeps reads back the same.
TEST(FeedCache, RowOfAnEarlierVersionStillReads)
{
    const QVariantMap older = feed(R"({"code":"20000","typeInfoData":[{"typeId":3,"typeName":"Ski"}],
        "picInfoData":[{"picUrl":"http://x/3.jpg","likes":12,"ok":true,"note":null}]})");
    JNFeedCacheTool::addTotalInfo(feed(R"({"code":"20000"})"));
    waitForCacheWrites();
    {
        QByteArray archived;
        QDataStream out(&archived, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << older;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(JNFeedCacheTool::databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery update(db);
        ASSERT_TRUE(update.prepare(QStringLiteral("update t_totalInfo set dict = ?")));
        update.addBindValue(archived);
        ASSERT_TRUE(update.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(older));

    JNFeedCacheTool::addTotalInfo(older);
    EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(older)) << "numbers, booleans and null survive";
}

TEST(FeedCache, UnreadableStoreOrRowIsNoCache)
{
    // A row whose blob is no archive.
    JNFeedCacheTool::addTotalInfo(feed(R"({"code":"20000"})"));
    waitForCacheWrites();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("spoil"));
        db.setDatabaseName(JNFeedCacheTool::databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery spoil(db);
        ASSERT_TRUE(spoil.prepare(QStringLiteral("update t_totalInfo set dict = ?")));
        spoil.addBindValue(QByteArray("\x01\x02garbage", 9));
        ASSERT_TRUE(spoil.exec());
        QSqlQuery nulled(db);
        ASSERT_TRUE(nulled.exec(QStringLiteral("insert into t_totalInfo (dict) values (NULL)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("spoil"));
    EXPECT_FALSE(cachedDictionary().has_value());

    qputenv("ZORVIK_HOME", testHome().toUtf8());
}

// A cache file that opens but fails its statements ("file is not a database",
// "malformed") is moved aside, one copy kept, and made again: the next feed is
// cached and read back.
TEST(FeedCache, ADamagedFileIsMovedAsideAndTheNextFeedCached)
{
    const QVariantMap good = feed(R"({"code":"20000","typeInfoData":[{"typeId":3,"typeName":"Ski"}]})");
    QByteArray damagedPages;
    {
        // A real database whose pages after the first are overwritten.
        JNFeedCacheTool::addTotalInfo(feed(R"({"code":"20000","picInfoData":[]})"));
        waitForCacheWrites();
        QFile file(JNFeedCacheTool::databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        damagedPages = file.readAll();
        damagedPages.replace(100, damagedPages.size() - 100, QByteArray(damagedPages.size() - 100, '\xff'));
    }
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"not a database", QByteArray(4096, 'x')},
        {"damaged pages", damagedPages},
        {"empty file", QByteArray()},
    };
    int home = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = QDir(testHome()).filePath(QStringLiteral("home%1").arg(home++));
        qputenv("ZORVIK_HOME", root.toUtf8());
        const QString path = JNFeedCacheTool::databasePath();
        for (const QByteArray &old : {QByteArray("an older damaged copy"), c.bytes}) {
            QFile file(path + (old == c.bytes ? QString() : QStringLiteral(".damaged")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(old);
        }
        const LogCapture log;
        EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(QVariantMap())) << "nothing cached";
        // The move leaves a line saying which file and where it went.
        EXPECT_EQ(
            log.warnings("zorvik.feed", {path, path + QStringLiteral(".damaged"), QStringLiteral("damaged")}).size(),
            c.bytes.isEmpty() ? 0 : 1)
            << log.warnings("zorvik.feed").join(u'\n').toStdString();
        JNFeedCacheTool::addTotalInfo(good);
        EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(good));
        EXPECT_EQ(readCacheFile().rows.size(), 1);
        const QStringList files = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
        if (c.bytes.isEmpty()) {
            EXPECT_EQ(files, (QStringList{"totalInfo.sqlite", "totalInfo.sqlite.damaged"}))
                << "an empty file is simply used";
            continue;
        }
        ASSERT_EQ(files, (QStringList{"totalInfo.sqlite", "totalInfo.sqlite.damaged"})) << "one copy kept";
        QFile aside(path + QStringLiteral(".damaged"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.bytes) << "the damaged file, for a look at it";
    }
    qputenv("ZORVIK_HOME", testHome().toUtf8());
}

// The read is one statement over every row, and the last row it meets is the
// cache (a file written by another hand may hold more than one).
TEST(FeedCache, OneStatementReadsEveryRowAndTheLastIsTaken)
{
    EXPECT_STREQ(JNFeedCacheTool::kReadStatement, "select * from t_totalInfo;");
    const QVariantMap first = feed(R"({"code":"20000","typeInfoData":[{"typeId":1,"typeName":"Surf"}]})");
    const QVariantMap second = feed(R"({"code":"20000","typeInfoData":[{"typeId":2,"typeName":"Dive"}]})");
    writeCacheRow(JNFeedCacheTool::databasePath(), JNFeedCacheTool::archive(first));
    writeCacheRow(JNFeedCacheTool::databasePath(), JNFeedCacheTool::archive(second));
    EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(second));
}

// Rows an earlier version wrote or a damaged disk left, and anything but a
// file in the cache's place, are read within bounds, never followed and never
// opened: each is moved aside (the older copy kept there goes) with a warning
// naming the file and why, the next feed is cached and the next start reads
// it, and no file outside the cache's folder changes.
TEST(FeedCache, DamageIsMovedAsideAndTheNextFeedCached)
{
    const QVariantMap good = feed(R"({"code":"20000","typeInfoData":[{"typeId":3,"typeName":"Ski"}]})");
    for (const CacheDamage &damage : cacheDamages()) {
        SCOPED_TRACE(damage.name);
        const QString root = QDir(testHome()).filePath(QString::fromLatin1(damage.name));
        qputenv("ZORVIK_HOME", root.toUtf8());
        const QString path = JNFeedCacheTool::databasePath();
        const QString aside = path + QStringLiteral(".damaged");
        damage.make(path);
        ASSERT_TRUE(QDir().mkpath(QDir(aside).filePath(QStringLiteral("older"))));
        const QByteArray outside = fileBytes(outsideDatabasePath(path));

        FeedWarnings warnings;
        const std::optional<QVariantMap> read = cachedDictionary();
        EXPECT_TRUE(!read || read->isEmpty()) << "no feed";
        EXPECT_TRUE(isAsideOfKind(aside, damage.aside)) << "moved aside as it was";
        EXPECT_TRUE(isAsideOfKind(path, CacheDamage::Aside::File)) << "made again";
        EXPECT_TRUE(warnings.anyNames({path, QString::fromLatin1(damage.reason)}))
            << warnings.messages().join('\n').toStdString();

        JNFeedCacheTool::addTotalInfo(good);
        EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(good));
        // The next start opens the file anew.
        qputenv("ZORVIK_HOME", testHome().toUtf8());
        waitForCacheWrites();
        qputenv("ZORVIK_HOME", root.toUtf8());
        EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(good));
        EXPECT_EQ(fileBytes(outsideDatabasePath(path)), outside) << "untouched";
    }
    qputenv("ZORVIK_HOME", testHome().toUtf8());
}

// A FIFO in place of the journal is removed unopened: the feed beside it
// reads.
TEST(FeedCache, AFifoInPlaceOfTheJournalIsRemovedAndTheFeedRead)
{
    const QVariantMap good = feed(R"({"code":"20000","typeInfoData":[{"typeId":3,"typeName":"Ski"}]})");
    const QString path = JNFeedCacheTool::databasePath();
    writeCacheRow(path, JNFeedCacheTool::archive(good));
    const QString journal = path + QStringLiteral("-journal");
    ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
    FeedWarnings warnings;
    EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(good));
    EXPECT_FALSE(isAsideOfKind(journal, CacheDamage::Aside::Fifo));
    EXPECT_TRUE(warnings.anyNames({journal, QStringLiteral("a FIFO")}));
}

// A feed nested as deep as the cache's bounds allow is kept and read back;
// one a level deeper is not written (a read would refuse it), and the feed
// kept before stays.
TEST(FeedCache, AFeedBeyondTheBoundsIsNotKept)
{
    const auto nested = [](int levels) {
        QVariant value = 1;
        for (int i = 0; i < levels; ++i)
            value = QVariantList{value};
        return QVariantMap{{QStringLiteral("code"), QStringLiteral("20000")}, {QStringLiteral("picInfoData"), value}};
    };
    // The row's map and the encoded list around the lists take two levels.
    const QVariantMap deepest = nested(FeedArchive::kMaxDepth - 2);
    JNFeedCacheTool::addTotalInfo(deepest);
    EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(deepest));

    FeedWarnings warnings;
    JNFeedCacheTool::addTotalInfo(nested(FeedArchive::kMaxDepth - 1));
    EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(deepest)) << "the feed kept before stays";
    EXPECT_TRUE(warnings.anyNames({JNFeedCacheTool::databasePath(), QStringLiteral("nested deeper than 64")}));
}

// Only the file itself is never followed: a home reached through a link (a
// user's folder moved to another disk, say) still keeps the cache.
TEST(FeedCache, AHomeReachedThroughALinkKeepsTheCache)
{
    const QString real = QDir(testHome()).filePath(QStringLiteral("real"));
    const QString link = QDir(testHome()).filePath(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, link));
    qputenv("ZORVIK_HOME", link.toUtf8());
    const QVariantMap good = feed(R"({"code":"20000","typeInfoData":[{"typeId":3,"typeName":"Ski"}]})");
    JNFeedCacheTool::addTotalInfo(good);
    EXPECT_EQ(cachedDictionary(), std::optional<QVariantMap>(good));
    EXPECT_TRUE(
        isAsideOfKind(QDir(real).filePath(QStringLiteral("Documents/totalInfo.sqlite")), CacheDamage::Aside::File));
    EXPECT_FALSE(QFileInfo::exists(JNFeedCacheTool::databasePath() + QStringLiteral(".damaged")));
    qputenv("ZORVIK_HOME", testHome().toUtf8());
}
