/*
 * Checks how the application fetches camera firmware in the background and keeps its records. A
 * check asks the server for the firmware information, compares it with the stored record and,
 * where downloading is allowed, fetches the file, verifies its MD5, stores its name and announces
 * it by a notification. The tests drive this with local HTTP servers and a faked reachability,
 * then look at the requests, the stored record and the firmware folder. The check, the download
 * manager and the monitor are shared, so a test has to start and end with nothing running.
 */
#include "AppNames.h"
#include "ArchiveDamage.h"
#include "Clock.h"
#include "DataMD5.h"
#include "FeedCacheDamage.h"
#include "FirmwareFixture.h"
#include "FirmwareNames.h"
#include "FirmwareTransport.h"
#include "HVAppDelegate.h"
#include "HttpJsonClient.h"
#include "JNFirmwareBackgroundDownload.h"
#include "JNFirmwareDownloadManager.h"
#include "JNSettingAccountTool.h"
#include "JNSettingJSON.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "LowSpeedRule.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "ReachabilityMonitor.h"
#include "TestEnv.h"
#include "UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

JNFirmwareBackgroundDownload *check()
{
    return JNFirmwareBackgroundDownload::singletonPattern();
}

// Collects the notifications of a check and keeps the work of one test out of the next. It does
// not remove the stored record or the firmware folder; tests that need them gone do that
// themselves.
class FirmwareCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReachabilityMonitor::sharedManager().useFake(true);
        // Attempts per file are counted across checks, so failures in an earlier test would use up
        // those of this one.
        check()->forgetAttempts();
        JNFirmwareDownloadManager::sharedInstance()->cancelAllDownloads();
        // Without a serial number a check asks the server nothing.
        setLastConnectedSerial(QStringLiteral("Z47Q0000001"));
        NotificationCenter::defaultCenter().addObserver(
            &observer, FirmwareNotification::Loaded,
            [this](const Notification &n) { loaded << n.object.value<JNSettingProperties>(); });
        NotificationCenter::defaultCenter().addObserver(
            &observer, FirmwareNotification::Loading,
            [this](const Notification &n) { progress << n.object.toFloat(); });
    }
    // The order matters: downloads are cancelled, the check comes to rest, and only then is the
    // observer removed, so that nothing still running can report to a fixture that is going away.
    void TearDown() override
    {
        JNFirmwareDownloadManager::sharedInstance()->cancelAllDownloads();
        settle();
        NotificationCenter::defaultCenter().removeObserver(&observer);
        ReachabilityMonitor::sharedManager().stopMonitoring();
        // The handler is kept by the shared monitor and would outlive the test that set it.
        ReachabilityMonitor::sharedManager().setReachabilityStatusChangeBlock(nullptr);
        // The test's own server is gone by now, and a later check must not be sent to its old
        // port, which another server may have taken.
        qputenv("ZORVIK_SERVER_URL", "http://127.0.0.1:9");
    }
    // Gives false when the check is still busy after 30 seconds.
    static bool settle()
    {
        return waitUntil([] { return check()->isIdle(); }, 30000);
    }
    // Runs one check and waits until it, and whatever it started, is done.
    static void run(bool download)
    {
        check()->checkServerFirmwareVersionAndDownload(download);
        // A failed ASSERT leaves only this function; the test that called it goes on.
        ASSERT_TRUE(settle());
    }

    QObject observer;
    QList<JNSettingProperties> loaded;
    QList<float> progress;
};

} // namespace

// What one reachability report leads to, through the application's own
// handler and the installed check.
TEST_F(FirmwareCheckTest, ReachabilityReportsDecideWhatTheCheckDoes)
{
    // Good is the valid answer; each of the others spoils it in one way.
    enum Reply { Good, WrongType, OtherCode, NotJson, Redirected };
    struct Row
    {
        const char *name;
        int status;
        bool serialKnown;
        Reply reply;
        int infoRequests;
        bool recordStored;
        bool fileFetched;
    };
    // An unknown or missing network and a missing serial number stop the check before any request.
    // A bad answer costs one request and stores nothing. Wi-Fi and cellular both store the record,
    // but only Wi-Fi fetches the file.
    const Row rows[] = {
        {"unknown", ReachabilityMonitor::Unknown, true, Good, 0, false, false},
        {"not reachable", ReachabilityMonitor::NotReachable, true, Good, 0, false, false},
        {"no camera yet", ReachabilityMonitor::ReachableViaWiFi, false, Good, 0, false, false},
        {"served as JSON", ReachabilityMonitor::ReachableViaWiFi, true, WrongType, 1, false, false},
        {"other code", ReachabilityMonitor::ReachableViaWiFi, true, OtherCode, 1, false, false},
        {"not JSON", ReachabilityMonitor::ReachableViaWiFi, true, NotJson, 1, false, false},
        {"redirected", ReachabilityMonitor::ReachableViaWiFi, true, Redirected, 1, false, false},
        {"wifi", ReachabilityMonitor::ReachableViaWiFi, true, Good, 1, true, true},
        {"cellular", ReachabilityMonitor::ReachableViaWWAN, true, Good, 1, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied for each row, because a record or file from the row before would pass for a
        // result of this one.
        JNSettingProperties::removeStored();
        QDir(firmwareFolder()).removeRecursively();
        if (!row.serialKnown)
            UserDefaults::standard().removeObjectForKey(DefaultsKey::LastConnectedSerial);
        else
            setLastConnectedSerial(QStringLiteral("Z47Q0000001"));
        FirmwareServer server;
        server.exportUrl();
        switch (row.reply) {
        case WrongType:
            server.offer({}, QStringLiteral("application/json"));
            break;
        case OtherCode:
            server.offer({{"code", 40001}});
            break;
        case NotJson:
            server.http->setRoute(QStringLiteral("/firmware/download"), "<html>busy</html>",
                                  QStringLiteral("text/html"));
            break;
        case Redirected:
            // The target answers with the success code, yet the row expects one request and no
            // record, as the redirect is not followed.
            server.http->setRedirect(QStringLiteral("/firmware/download"), server.http->baseUrl() + "/moved");
            server.http->setRoute(QStringLiteral("/moved"), "{\"code\":20000}", QStringLiteral("text/html"));
            break;
        case Good:
            break;
        }
        loaded.clear();

        HVAppDelegate app;
        ReachabilityMonitor::sharedManager().useFake(true);
        app.applicationDidBecomeActive();
        // The monitor's first report (status unknown) asks nothing.
        ASSERT_TRUE(waitUntil(
            [] { return !Delayed::isPending(&ReachabilityMonitor::sharedManager(), QStringLiteral("firstReport")); }));
        // Set only after the first report is through, so that the requests counted below come from
        // this row's status.
        ReachabilityMonitor::sharedManager().setFakeStatus(row.status);
        ASSERT_TRUE(settle());

        EXPECT_EQ(server.infoRequests(), row.infoRequests);
        EXPECT_EQ(JNSettingProperties::stored().has_value(), row.recordStored);
        EXPECT_EQ(server.fileRequests() > 0, row.fileFetched);
        // Announced once, and only when a file was fetched; a new record alone is not announced.
        EXPECT_EQ(loaded.size(), row.fileFetched ? 1 : 0);
        if (row.fileFetched) {
            EXPECT_EQ(JNSettingProperties::stored()->downloadedFileName, server.fileName);
            EXPECT_EQ(readFile(firmwarePath(server.fileName)), server.bytes);
        }
        // The next row builds its own HVAppDelegate, so monitoring on behalf of this one ends
        // here.
        ReachabilityMonitor::sharedManager().stopMonitoring();
    }
}

TEST_F(FirmwareCheckTest, RequestAsksForThePercentEncodedSerialNumberOnly)
{
    FirmwareServer server;
    server.exportUrl();
    // Holds characters with a meaning in a query: unencoded, & would start another parameter and %
    // an escape. In the request the space becomes %20, and the accented letter, two bytes in
    // UTF-8, becomes %C3%A9.
    const QString serial = QStringLiteral("Z47 Q+&=/\u00e9%x");
    setLastConnectedSerial(serial);
    run(false);
    ASSERT_EQ(server.infoRequests(), 1);
    const HttpFileServer::Request request = server.http->requests().constFirst();
    EXPECT_EQ(request.target, QStringLiteral("/firmware/download?serialNumber=Z47%20Q%2B%26%3D%2F%C3%A9%25x"));
    // Decoded again, the query has the unchanged serial number and nothing else.
    EXPECT_EQ(request.query, (QMap<QString, QString>{{QStringLiteral("serialNumber"), serial}}));

    // A server address that is neither HTTPS nor on this machine is not asked.
    qputenv("ZORVIK_SERVER_URL", "http://0.0.0.0:1");
    std::optional<JNSettingJSON::Error> error;
    bool called = false;
    QObject context;
    // The call returns true even for the refused address; the refusal comes through the block, as
    // an error without a record. The block writes to locals by reference, so the test has to wait
    // for it before they go.
    ASSERT_TRUE(JNSettingJSON::sendFirmwareUpdateRequestWithBlock(
        &context, [&](std::optional<JNSettingProperties> record, std::optional<JNSettingJSON::Error> e) {
            called = true;
            error = e;
            EXPECT_FALSE(record.has_value());
        }));
    ASSERT_TRUE(waitUntil([&] { return called; }));
    EXPECT_TRUE(error.has_value());
}

// For the same hardware only a higher version replaces the stored record. Other hardware replaces
// it even with a lower version: 1.0.9 for 47Q gives way to 1.0.8 for 48Q.
TEST_F(FirmwareCheckTest, ServerRecordKeepsOrReplacesTheStoredOne)
{
    struct Row
    {
        const char *storedVersion; // nullptr: nothing stored
        const char *storedHardware;
        const char *serverVersion;
        const char *serverHardware;
        bool replaced;
    };
    // A missing part counts as lower, so 1.2 gives way to 1.2.1 but not the other way round. An
    // empty version is below 0.0.1, and 1.1.0-rc is below 1.1.0.
    const Row rows[] = {
        {nullptr, "", "1.0.8", "47Q", true},     {"1.0.7", "47Q", "1.0.8", "47Q", true},
        {"1.0.8", "47Q", "1.0.7", "47Q", false}, {"1.0.8", "47Q", "1.0.8", "47Q", false},
        {"1.2", "47Q", "1.2.1", "47Q", true},    {"1.2.1", "47Q", "1.2", "47Q", false},
        {"1.2", "47Q", "1.2.1", "48Q", true},    {"1.0.9", "47Q", "1.0.8", "48Q", true},
        {"", "47Q", "0.0.1", "47Q", true},       {"1.1.0-rc", "47Q", "1.1.0", "47Q", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.storedVersion ? row.storedVersion : "none") + " -> " + row.serverVersion + "/" +
                     row.serverHardware);
        JNSettingProperties::removeStored();
        QDir(firmwareFolder()).removeRecursively();
        FirmwareServer server(QString::fromLatin1(row.serverVersion), QString::fromLatin1(row.serverHardware));
        server.exportUrl();
        const QString oldFile = QStringLiteral("old.bin");
        if (row.storedVersion) {
            // The file shares the fate of its record: it is deleted when the record is replaced,
            // or the folder would keep firmware that no record names, and it stays when the record
            // stays.
            writeFile(firmwarePath(oldFile), "old firmware");
            storeRecord(QString::fromLatin1(row.storedVersion), QString::fromLatin1(row.storedHardware),
                        server.fileUrl(), QStringLiteral("0123456789abcdef0123456789abcdef"), oldFile);
        }
        // Empty for the row without a stored version. Only rows that keep their record dereference
        // it, and these all have one.
        const std::optional<JNSettingProperties> before = JNSettingProperties::stored();
        run(false);

        const std::optional<JNSettingProperties> after = JNSettingProperties::stored();
        ASSERT_TRUE(after.has_value());
        if (row.replaced) {
            EXPECT_EQ(after->firmwareCode, server.version);
            EXPECT_EQ(after->hardwareCode, server.hardware);
            EXPECT_EQ(after->md5Code, server.md5);
            EXPECT_TRUE(after->downloadedFileName.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(firmwarePath(oldFile)));
        } else {
            EXPECT_EQ(*after, *before);
            EXPECT_TRUE(QFileInfo::exists(firmwarePath(oldFile)));
        }
        EXPECT_EQ(server.fileRequests(), 0) << "the cellular check downloads nothing";
    }
}

// A damaged stored record, which ended every start that reached this check,
// counts as none: the server's record takes its place, and it is said once.
TEST_F(FirmwareCheckTest, ADamagedStoredRecordIsReplacedByTheServersRecord)
{
    const QByteArray good = JNSettingProperties().archivedData();
    // The start of an archive up to the name of the first field, ending where its value would
    // begin. Each kind of damage gets this prefix and a good archive to work from.
    const QByteArray beforeValue = streamed([](QDataStream &out) {
        out << quint32(0x4A4E5350) << quint32(1) << quint32(1) << QStringLiteral("firmwareCode");
    });
    for (const ArchiveDamage &damage : archiveDamages()) {
        SCOPED_TRACE(damage.name);
        JNSettingProperties::removeStored();
        FirmwareServer server(QStringLiteral("1.0.8"), QStringLiteral("47Q"));
        server.exportUrl();
        UserDefaults::standard().setObjectForKey(damage.make(beforeValue, good), JNSettingProperties::kUserDefaultsKey);
        // Starts after the damaged bytes are in place, so that only warnings of this check are
        // counted.
        LogCapture log;
        run(false);
        const std::optional<JNSettingProperties> after = JNSettingProperties::stored();
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->firmwareCode, server.version);
        EXPECT_EQ(log.warnings("zorvik.firmware", {"firmware record", "damaged"}).size(), 1) << log.all().toStdString();
    }
}

// Resume from the partial file, with a server that honours Range and one that
// ignores it; the MD5 then finishes the download, and a verified file is not
// fetched again.
TEST_F(FirmwareCheckTest, DownloadContinuesItsPartialFileAndFinishesOnTheMd5)
{
    // The part on disk is 100 * 1024 bytes, so the request must ask for bytes=102400-. A server
    // that ignores this sends the whole file, which must not be appended to the part: the result
    // has to equal the full bytes both times.
    for (const bool ignoreRange : {false, true}) {
        SCOPED_TRACE(ignoreRange ? "server ignores Range" : "server honours Range");
        JNSettingProperties::removeStored();
        QDir(firmwareFolder()).removeRecursively();
        loaded.clear();
        progress.clear();
        FirmwareServer server;
        server.exportUrl();
        server.http->setIgnoreRange(ignoreRange);
        const qsizetype part = 100 * 1024;
        // No record is stored at this point, so only the file's name links the part to the
        // download.
        writeFile(firmwarePath(server.fileName), server.bytes.left(part));

        run(true);
        EXPECT_EQ(server.fileRanges(), QStringList{QStringLiteral("bytes=%1-").arg(part)});
        EXPECT_EQ(readFile(firmwarePath(server.fileName)), server.bytes);
        ASSERT_EQ(loaded.size(), 1);
        EXPECT_EQ(loaded.constFirst().downloadedFileName, server.fileName);
        EXPECT_EQ(JNSettingProperties::stored()->downloadedFileName, server.fileName);
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_FLOAT_EQ(progress.constLast(), 1.0f);
        // Progress must not go back, even when the server starts again from the first byte.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

        // The next report on Wi-Fi asks the server again, but the verified file stays as it is.
        run(true);
        EXPECT_EQ(server.infoRequests(), 2);
        EXPECT_EQ(server.fileRequests(), 1);
        EXPECT_EQ(loaded.size(), 1);
    }
}

// The stored record already names the file, but the file went missing or was
// damaged: it is fetched again under the same name and announced once more.
TEST_F(FirmwareCheckTest, FileTheRecordNamesIsFetchedAgainAndAnnounced)
{
    struct Row
    {
        const char *name;
        bool present;
        qsizetype keep; // bytes of the good file left, -1 for other bytes
    };
    // The damaged file has the full length but other bytes, so its length would not give it away;
    // only the MD5 does.
    const Row rows[] = {{"missing", false, 0}, {"damaged", true, -1}, {"cut short", true, 1000}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(firmwareFolder()).removeRecursively();
        loaded.clear();
        FirmwareServer server;
        server.exportUrl();
        // Same version and hardware as the server's, so the record is kept along with its file
        // name, and the check has to see from the file itself that there is work left.
        storeRecord(server.version, server.hardware, server.fileUrl(), server.md5, server.fileName);
        if (row.present)
            writeFile(firmwarePath(server.fileName),
                      row.keep < 0 ? firmwareBytes(server.bytes.size(), 99) : server.bytes.left(row.keep));

        run(true);
        // The server logs a request once it has answered it.
        EXPECT_TRUE(waitUntil([&] { return server.fileRequests() == 1; }));
        EXPECT_EQ(readFile(firmwarePath(server.fileName)), server.bytes);
        ASSERT_EQ(loaded.size(), 1);
        EXPECT_EQ(loaded.constFirst().downloadedFileName, server.fileName);
        EXPECT_EQ(*JNSettingProperties::stored(), loaded.constFirst());
    }
}

TEST_F(FirmwareCheckTest, CellularReportStopsTheDownloadAndWifiContinuesIt)
{
    FirmwareServer server;
    server.exportUrl();
    // Slows the file down, so that the second check finds it only partly fetched.
    server.http->setThrottle(100 * 1024);
    check()->checkServerFirmwareVersionAndDownload(true);
    const QString path = firmwarePath(server.fileName);
    // Some bytes must have reached the disk, or there would be nothing to continue from.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(path).size() > 0; }, 20000));

    // A check without download also cancels the one that is running, but leaves its partial file:
    // the size lies between nothing and the whole.
    run(false);
    EXPECT_EQ(JNFirmwareDownloadManager::sharedInstance()->downloadCount(), 0);
    const qint64 part = QFileInfo(path).size();
    EXPECT_GT(part, 0);
    EXPECT_LT(part, server.bytes.size());
    EXPECT_TRUE(loaded.isEmpty());

    server.http->setThrottle(0);
    run(true);
    // The range starts exactly at the size that the cancelled download left on disk.
    EXPECT_EQ(server.fileRanges().constLast(), QStringLiteral("bytes=%1-").arg(part));
    EXPECT_EQ(readFile(path), server.bytes);
    EXPECT_EQ(loaded.size(), 1);
}

TEST_F(FirmwareCheckTest, FileWhoseMd5NeverMatchesIsFetchedABoundedNumberOfTimes)
{
    // A mismatch starts a fresh check by the current reachability.
    ReachabilityMonitor::sharedManager().setFakeStatus(ReachabilityMonitor::ReachableViaWiFi);
    FirmwareServer server;
    server.exportUrl();
    server.offer({{"md5Code", QStringLiteral("00000000000000000000000000000000")}});
    run(true);
    // Each attempt fetches the file, fails on the MD5 and removes what it fetched. The bound keeps
    // a wrong record on the server from causing downloads without end.
    EXPECT_EQ(server.fileRequests(), JNFirmwareBackgroundDownload::kMaxAttemptsPerFile);
    EXPECT_FALSE(QFileInfo::exists(firmwarePath(server.fileName)));
    EXPECT_TRUE(JNSettingProperties::stored()->downloadedFileName.isEmpty());
    EXPECT_TRUE(loaded.isEmpty());

    // Later reports in this run leave that file alone; a corrected MD5 is fetched.
    run(true);
    EXPECT_EQ(server.fileRequests(), JNFirmwareBackgroundDownload::kMaxAttemptsPerFile);
    // Version and hardware have not changed, so the stored record with the old MD5 would be kept;
    // it is removed to let the corrected one in. The file name is the same as before, which shows
    // that attempts are not counted by name alone.
    JNSettingProperties::removeStored();
    server.offer();
    run(true);
    EXPECT_EQ(readFile(firmwarePath(server.fileName)), server.bytes);
    EXPECT_EQ(loaded.size(), 1);
}

TEST_F(FirmwareCheckTest, UnsafeFileNamesAndRedirectsFetchNothing)
{
    struct Row
    {
        const char *path;
        int fileRequests;
    };
    // The first four give no usable file name: an empty one, two dots after decoding, one with
    // backslashes and one with a zero byte. They are not requested at all. The last has a usable
    // name and is asked for once, but answers with a redirect.
    const Row rows[] = {
        {"/fw/", 0}, {"/fw/%2E%2E", 0}, {"/fw/a%5C..%5Cb.bin", 0}, {"/fw/x%00.bin", 0}, {"/fw/moved.bin", 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        JNSettingProperties::removeStored();
        QDir(firmwareFolder()).removeRecursively();
        FirmwareServer server;
        server.exportUrl();
        // Leads to the real file, so following it would bring in the good bytes and fail the
        // checks below.
        server.http->setRedirect(QStringLiteral("/fw/moved.bin"), server.fileUrl());
        server.offer({{"firmwareUrl", QString(server.http->baseUrl() + QLatin1String(row.path))}});
        // Compared again after the check, so that a file written elsewhere in the test home is
        // noticed.
        const QStringList before = QDir(testHome()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        run(true);
        EXPECT_EQ(server.fileRequests(), row.fileRequests);
        EXPECT_TRUE(loaded.isEmpty());
        EXPECT_TRUE(JNSettingProperties::stored()->downloadedFileName.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(firmwarePath(server.fileName)));
        EXPECT_EQ(QDir(firmwareFolder()).entryList(QDir::Files), QStringList()) << "no empty file either";
        EXPECT_EQ(QDir(testHome()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
}

// A file served without a length, and more of it than any camera image: the
// download stops at the image bound as the bytes arrive, is not fetched again
// and leaves no file.
TEST_F(FirmwareCheckTest, AFileWithoutALengthStopsAtTheImageBound)
{
    // A small bound keeps the test short: 1 MiB, while the server offers 64 MiB on top of the
    // file.
    constexpr qint64 kBound = 1024 * 1024;
    JNFirmwareDownloadManager::sharedInstance()->setMaxImageBytes(kBound);
    FirmwareServer server;
    server.exportUrl();
    server.http->setOmitContentLength(true);
    server.http->setExtraBytes(64 * 1024 * 1024);
    run(true);
    // The manager is shared, so the normal bound is put back before the results are checked.
    JNFirmwareDownloadManager::sharedInstance()->setMaxImageBytes(JNFirmwareDownloadManager::kMaxImageBytes);
    // Unlike a wrong MD5, a file beyond the bound is not tried a second time.
    EXPECT_EQ(server.fileRequests(), 1);
    // Allows up to 16 MiB, since the server may have sent bytes into socket buffers that the
    // download never read.
    EXPECT_LT(server.http->extraBytesSent(), 16 * kBound) << "the server was not read to its end";
    EXPECT_EQ(QDir(firmwareFolder()).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_TRUE(JNSettingProperties::stored()->downloadedFileName.isEmpty());
}

// The firmware information is a JSON reply like any other: an endless one
// stops at the reply bound, a trickle at the low-speed rule; neither changes
// the stored record.
TEST_F(FirmwareCheckTest, EndlessOrTricklingInformationChangesNothing)
{
    using Delivery = LoopbackHttpServer::Delivery;
    for (Delivery delivery : {Delivery::Endless, Delivery::Drip}) {
        SCOPED_TRACE(delivery == Delivery::Endless ? "endless" : "trickle");
        LoopbackHttpServer info;
        ASSERT_TRUE(info.start());
        LoopbackHttpServer::Response response;
        // Well-formed as far as it goes and with the success code in front, but it ends inside an
        // open string, so only a complete reply could be used.
        response.body = R"({"code":20000,"firmwareCode":"1.0.8","firmwareMemo":")";
        response.delivery = delivery;
        info.setReply(QStringLiteral("/firmware/download"), response);
        qputenv("ZORVIK_SERVER_URL", info.baseUrl().toUtf8());
        JNSettingProperties::removeStored();
        ManualClock clock;
        check()->checkServerFirmwareVersionAndDownload(true);
        // The reply has to be under way before time is moved on.
        ASSERT_TRUE(waitUntil([&] { return info.bytesSent() > 0; }, 20000));
        // The clock is moved by hand, so the low-speed limit runs out without real waiting. Steps
        // are one second, and the <= gives one step more than kTimeMs covers. The loop ends early
        // once the check has given up.
        for (int s = 0; s <= LowSpeedRule::kTimeMs / 1000 && !check()->isIdle(); ++s)
            clock.advance(1000);
        ASSERT_TRUE(settle());
        EXPECT_FALSE(JNSettingProperties::stored().has_value());
        // The 32 MiB on top of the reply bound leave room for bytes that were sent but not read
        // when the check stopped.
        EXPECT_LT(info.bytesSent(), HttpJsonClient::kMaxReplyBytes + 32 * 1024 * 1024);
    }
}

TEST(FirmwareTransport, OnlyHttpsOrALoopbackServerMayDeliverFirmware)
{
    const struct
    {
        const char *url;
        bool allowed;
    } rows[] = {
        {"https://api.zorvik.example/fw/a.bin", true},
        {"https://10.0.0.1/a.bin", true},
        {"http://127.0.0.1:8080/a.bin", true},
        {"http://localhost/a.bin", true},
        {"http://[::1]:80/a.bin", true},
        {"http://127.9.9.9/a.bin", true},
        {"http://[::ffff:127.0.0.1]/a.bin", true},
        {"http://LocalHost/a.bin", true},
        {"http://api.zorvik.example/a.bin", false},
        {"http://128.0.0.1/a.bin", false},
        {"http://0.0.0.0/a.bin", false},
        {"http://[::2]/a.bin", false},
        {"http://[::ffff:10.0.0.1]/a.bin", false},
        {"http://10.0.0.1/a.bin", false},
        {"http://127.0.0.1.example/a.bin", false},
        {"ftp://127.0.0.1/a.bin", false},
        {"file:///tmp/a.bin", false},
        {"https:///a.bin", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(FirmwareTransport::isAllowedUrl(QUrl(QString::fromLatin1(row.url))), row.allowed) << row.url;
    // Redirects: HTTPS never down to HTTP; a plain loopback server is not followed.
    EXPECT_EQ(FirmwareTransport::request(QUrl(QStringLiteral("https://a.example/x"))).redirectPolicy(),
              NetworkRequest::RedirectPolicy::NoLessSafe);
    EXPECT_EQ(FirmwareTransport::request(QUrl(QStringLiteral("http://127.0.0.1/x"))).redirectPolicy(),
              NetworkRequest::RedirectPolicy::Manual);
}

TEST(FirmwareServerRecord, ACodeBeyondSixtyFourBitsIsNoSuccess)
{
    // The code may come as a number or as text. 1e300 and -1e19 lie outside the signed 64-bit
    // range of about 9.2e18 either way, where converting a double is undefined in C++, so the
    // range has to be checked before the conversion. 20000.5 must not be cut down to 20000.
    const struct
    {
        QVariant code;
        bool success;
    } rows[] = {{20000.0, true}, {QStringLiteral("20000"), true}, {1e300, false}, {-1e19, false}, {20000.5, false}};
    for (const auto &row : rows) {
        const JNSettingProperties record = JNSettingProperties::fromServerRecord({{QStringLiteral("code"), row.code}});
        EXPECT_EQ(record.code == JNSettingProperties::kSuccessCode, row.success) << row.code.toString().toStdString();
    }
}

TEST(FirmwareAccountRecord, ArchivesNineFieldsAndReadsNothingWithoutAFile)
{
    // Needs a test home in which no account has been saved yet.
    EXPECT_FALSE(JNSettingAccountTool::accountInformation().has_value());
    JNSettingAccount account;
    account.message = QStringLiteral("m");
    account.ID = QStringLiteral("7");
    account.md5Code = QStringLiteral("0123456789abcdef0123456789abcdef");
    account.downloadTime = QStringLiteral("2026-01-01");
    account.downloadPath = QStringLiteral("/x/y");
    account.foreceUpdate = QStringLiteral("1");
    account.code = QStringLiteral("20000");
    account.version = QStringLiteral("1.0.8");
    account.needUpdate = QStringLiteral("0");
    // This and the next field are set but are not among the nine archived ones, so both come back
    // empty below.
    account.hardwareVersion = QStringLiteral("47Q");
    account.firmwareVersion = QStringLiteral("1.0.7");
    // The digest of this account as the archiver before the shared KeyedArchive
    // (commit a20720e, built from its own sources) writes it: files that
    // earlier runs stored still read.
    EXPECT_EQ(MD5(account.encodeWithCoder()), "cb47376eed28ba9c3d985b45132ad269");
    JNSettingAccountTool::saveAccount(account);
    const std::optional<JNSettingAccount> read = JNSettingAccountTool::accountInformation();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->message, account.message);
    EXPECT_EQ(read->ID, account.ID);
    EXPECT_EQ(read->md5Code, account.md5Code);
    EXPECT_EQ(read->downloadTime, account.downloadTime);
    EXPECT_EQ(read->downloadPath, account.downloadPath);
    EXPECT_EQ(read->foreceUpdate, account.foreceUpdate);
    EXPECT_EQ(read->code, account.code);
    EXPECT_EQ(read->version, account.version);
    EXPECT_EQ(read->needUpdate, account.needUpdate);
    EXPECT_TRUE(read->hardwareVersion.isEmpty());
    EXPECT_TRUE(read->firmwareVersion.isEmpty());
    EXPECT_EQ(JNSettingAccount::accountSingleton(), JNSettingAccount::accountSingleton());

    // A file that is no archive gives the same result as no file.
    writeFile(JNSettingAccountTool::filePath(), "not an archive");
    EXPECT_FALSE(JNSettingAccountTool::accountInformation().has_value());
}

// A damaged record file, or something else in its place, counts as none: it
// is moved aside with one warning, and the next save writes a good one.
TEST(FirmwareAccountRecord, ADamagedFileIsMovedAsideOnceAndWrittenAgain)
{
    JNSettingAccount account;
    account.ID = QStringLiteral("7");
    const QByteArray good = account.encodeWithCoder();
    const QByteArray beforeValue = streamed(
        [](QDataStream &out) { out << quint32(0x4A4E5341) << quint32(1) << quint32(1) << QStringLiteral("message"); });
    const QString path = JNSettingAccountTool::filePath();
    // One thing put in the place of the record file, and the kind of thing that must then be found
    // beside it.
    struct Row
    {
        std::string name;
        std::function<void()> make;
        CacheDamage::Aside aside;
    };
    std::vector<Row> rows;
    for (const ArchiveDamage &damage : archiveDamages()) {
        const QByteArray bytes = damage.make(beforeValue, good);
        // The closure runs after this loop has ended, so it holds copies of path and bytes.
        rows.push_back({damage.name, [path, bytes] { writeFile(path, bytes); }, CacheDamage::Aside::File});
    }
    // Before, a FIFO blocked the reading thread for ever.
    rows.push_back({"Fifo", [path] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
                    CacheDamage::Aside::Fifo});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The row before ends with a good file at this path, and mkfifo() fails when something is
        // already there.
        QFile::remove(path);
        row.make();
        LogCapture log;
        EXPECT_FALSE(JNSettingAccountTool::accountInformation().has_value());
        // The first read has moved the thing away, so the second finds nothing at the path and
        // adds no warning.
        EXPECT_FALSE(JNSettingAccountTool::accountInformation().has_value());
        EXPECT_EQ(log.warnings("zorvik.firmware", {path, "moved aside"}).size(), 1) << log.all().toStdString();
        EXPECT_TRUE(isAsideOfKind(path + QStringLiteral(".damaged"), row.aside));
        // Nothing has to be cleaned up by hand: after the move an ordinary save works, and the
        // record reads back.
        JNSettingAccountTool::saveAccount(account);
        const std::optional<JNSettingAccount> read = JNSettingAccountTool::accountInformation();
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->ID, account.ID);
    }
}
