/*
 * Checks how an account is saved, read back and protected: the token and MAC key belong in the
 * secret store, the other fields in an archive file under the test's home. The tests put a
 * FakeSecretStore in place where secrets matter, then save through JNAccountTool or plant an
 * archive by hand. Reading goes through readBack for the joined account, or through readArchive to
 * see what the file alone holds. The planted files range from archives that still carry secrets to
 * damaged bytes, a FIFO and a link.
 */
#include "ArchiveDamage.h"
#include "Endpoints.h"
#include "FakeSecretStore.h"
#include "FeedCacheDamage.h"
#include "JNAccount.h"
#include "JNAccountTool.h"
#include "JNSettingAccountTool.h"
#include "LogCapture.h"
#include "Paths.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

// Turns the asynchronous answer into a return value by running the event loop until the callback
// has come. The separate answered flag is needed because an empty result is a valid answer,
// meaning no account. After a timeout the test is marked failed and the result is empty.
std::optional<JNAccount> readBack()
{
    std::optional<JNAccount> result;
    bool answered = false;
    QObject context;
    JNAccountTool::accountInformation(&context, [&](std::optional<JNAccount> account) {
        result = std::move(account);
        answered = true;
    });
    EXPECT_TRUE(waitUntil([&] { return answered; }));
    return result;
}

// Each text field has a value of its own, so two fields swapped on the way to disk and back would
// show in a comparison.
JNAccount sample()
{
    JNAccount a;
    a.macAlg = QStringLiteral("hmac-sha-256");
    a.macKey = QStringLiteral("mk-1");
    a.token = QStringLiteral("tk-1");
    a.userCode = QStringLiteral("c1");
    a.userId = QStringLiteral("9");
    a.userName = QStringLiteral("Ann");
    a.userImg = QImage(4, 4, QImage::Format_RGB32);
    a.userImg.fill(Qt::red);
    return a;
}

} // namespace

TEST(AccountToolTest, SecretsGoToTheStoreAndTheRestToTheArchive)
{
    // Nothing hands store to JNAccountTool: constructing it is enough to put it in use, which is
    // why the saved token can be looked up in it below.
    FakeSecretStore store;
    EXPECT_FALSE(readBack().has_value()) << "nothing stored yet";

    bool saved = false;
    JNAccountTool::saveAccount(sample(), nullptr, [&](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    // Looks at the file alone, since readBack joins both sources and could not tell where a secret
    // was kept.
    const std::optional<QVariantMap> archive = JNAccountTool::readArchive();
    ASSERT_TRUE(archive.has_value());
    EXPECT_FALSE(archive->contains(QStringLiteral("token")));
    EXPECT_FALSE(archive->contains(QStringLiteral("macKey")));
    EXPECT_EQ(store.secrets().value(JNAccountTool::kTokenKey), QStringLiteral("tk-1"));

    const std::optional<JNAccount> back = readBack();
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == sample());

    // Without a keyring nothing secret is kept: the user signs in again.
    FakeSecretStore none;
    none.setAvailable(false);
    // Starts as true so that only a callback reporting failure can turn it false; the wait
    // therefore needs its own flag.
    saved = true;
    bool answered = false;
    JNAccountTool::saveAccount(sample(), nullptr, [&](bool ok) {
        saved = ok;
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(saved);
    // The archive needs no keyring, so the account and its user name still come back while the
    // token is gone.
    const std::optional<JNAccount> without = readBack();
    ASSERT_TRUE(without.has_value());
    EXPECT_TRUE(without->token.isEmpty());
    EXPECT_EQ(without->userName, QStringLiteral("Ann"));
}

TEST(AccountToolTest, AnOlderArchiveGivesUpItsSecretsOnce)
{
    for (const bool keyring : {true, false}) {
        FakeSecretStore store;
        store.setAvailable(keyring);
        // encode(true) leaves the secrets in the map, which makes this archive like an older one.
        QVariantMap legacy = sample().encode(true);
        ASSERT_TRUE(JNAccountTool::writeArchive(legacy));

        // This first read does the move: it returns the secrets found in the file and rewrites the
        // file without them, even when there is no keyring to take them.
        const std::optional<JNAccount> first = readBack();
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->token, QStringLiteral("tk-1"));
        EXPECT_EQ(first->macKey, QStringLiteral("mk-1"));
        const std::optional<QVariantMap> rewritten = JNAccountTool::readArchive();
        ASSERT_TRUE(rewritten.has_value());
        EXPECT_FALSE(rewritten->contains(QStringLiteral("token"))) << keyring;
        EXPECT_FALSE(rewritten->contains(QStringLiteral("macKey"))) << keyring;
        EXPECT_EQ(rewritten->value(QStringLiteral("userName")), QStringLiteral("Ann"));

        // The secrets may reach the store after the account has been delivered, so the second read
        // waits for both. Without a keyring there is nothing to wait for and the condition holds
        // at once.
        waitUntil([&] { return !keyring || store.secrets().size() == 2; });
        const std::optional<JNAccount> second = readBack();
        ASSERT_TRUE(second.has_value());
        EXPECT_EQ(second->token, keyring ? QStringLiteral("tk-1") : QString()) << keyring;
        QFile::remove(JNAccountTool::accountPath());
    }
}

TEST(AccountToolTest, AForeignOrDamagedFileIsNoAccount)
{
    FakeSecretStore store;
    // Text in no archive format, an empty file, and three bytes, which is less than the four-byte
    // length a QDataStream string starts with.
    for (const QByteArray &bytes : {QByteArray("plain text"), QByteArray(), QByteArray(3, '\xff')}) {
        QFile file(JNAccountTool::accountPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_FALSE(readBack().has_value()) << bytes.toStdString();
    }
}

// Damage that overflowed the stack or asked for gigabytes, and things other
// than a file in the account file's place: no account, one warning, the file
// moved aside, and the next save writes a good one (never through a link).
TEST(AccountToolTest, ADamagedArchiveIsMovedAsideOnceAndWrittenAgain)
{
    const QString path = JNAccountTool::accountPath();
    const QVariantMap fields = {{QStringLiteral("userName"), QStringLiteral("zorvik")}};
    ASSERT_TRUE(JNAccountTool::writeArchive(fields));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray good = written.readAll();
    written.close();
    // The archive's opening up to the point where the value of userName would start, so a damage
    // can put its own bytes in the value's place.
    const QByteArray beforeValue = streamed([](QDataStream &out) {
        out << QStringLiteral("JNAccount") << qint32(1) << quint32(1) << QStringLiteral("userName");
    });
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("theirs.data"));
    struct Row
    {
        std::string name;
        std::function<void()> make;
        CacheDamage::Aside aside;
    };
    std::vector<Row> rows;
    for (const ArchiveDamage &damage : archiveDamages()) {
        const QByteArray bytes = damage.make(beforeValue, good);
        // The rows run after this loop has ended, so each closure keeps its own copy of bytes. A
        // failed ASSERT inside leaves only the closure, not the test.
        rows.push_back({damage.name,
                        [path, bytes] {
                            QFile file(path);
                            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                            file.write(bytes);
                        },
                        CacheDamage::Aside::File});
    }
    // Opening a FIFO for reading normally blocks until a writer comes, so a read that did not look
    // at the file's kind first would hang here.
    rows.push_back({"Fifo", [path] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
                    CacheDamage::Aside::Fifo});
    // The link's target is a good archive, so the refusal has to come from the link and not from
    // the contents.
    rows.push_back({"LinkOutOfTheHome",
                    [path, outside, good] {
                        QFile file(outside);
                        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                        file.write(good);
                        file.close();
                        ASSERT_TRUE(QFile::link(outside, path));
                    },
                    CacheDamage::Aside::Link});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // mkfifo and link fail when the path exists, so the archive written by the previous row
        // has to go first.
        QFile::remove(path);
        row.make();
        LogCapture log;
        EXPECT_FALSE(JNAccountTool::readArchive().has_value());
        // The first read has moved the file away, so this one finds nothing and must add no second
        // warning.
        EXPECT_FALSE(JNAccountTool::readArchive().has_value());
        EXPECT_EQ(log.warnings("zorvik.app", {path, "moved aside"}).size(), 1) << log.all().toStdString();
        // All rows share the one .damaged name, so each move has to replace what the row before
        // left there.
        EXPECT_TRUE(isAsideOfKind(path + QStringLiteral(".damaged"), row.aside));
        ASSERT_TRUE(JNAccountTool::writeArchive({{QStringLiteral("userName"), QStringLiteral("again")}}));
        const std::optional<QVariantMap> read = JNAccountTool::readArchive();
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->value(QStringLiteral("userName")).toString(), QStringLiteral("again"));
    }
    EXPECT_EQ(fileBytes(outside), good) << "nothing beyond the home changes";
}

// The application's folders and the files that hold account data or keys are
// the user's alone, whatever the umask lets others read.
TEST(AccountToolTest, FoldersAndFilesWithAccountDataOrKeysAreTheUsersAlone)
{
    // With this umask, new folders would by default get 0755 and new files 0644, so the stricter
    // modes below must come from the program.
    const mode_t umaskBefore = umask(022);
    // A folder that does not exist yet, so the program has to create it; testHome() itself was
    // already made by QTemporaryDir.
    const QString root = QDir(testHome()).filePath(QStringLiteral("fresh"));
    qputenv("ZORVIK_HOME", root.toUtf8());
    FakeSecretStore store;
    bool saved = false;
    JNAccountTool::saveAccount(sample(), nullptr, [&](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    JNSettingAccountTool::saveAccount(JNSettingAccount());
    Paths::caches();
    // A configuration file the user made, holding a service's key.
    const QString ini = QDir(Paths::config()).filePath(QStringLiteral("zorvik.ini"));
    {
        // The test creates this file with the loose default mode. The inner scope closes it, so
        // its text is on disk before Endpoints reads the key, and after that read the mode is
        // expected to be 0600.
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[endpoints]\nweibo_app_secret=s3cret\n");
    }
    EXPECT_EQ(Endpoints::setting(QStringLiteral("weibo_app_secret"), QString()), QStringLiteral("s3cret"));
    umask(umaskBefore);
    qputenv("ZORVIK_HOME", testHome().toUtf8());

    auto mode = [](const QString &path) {
        struct stat info
        {
        };
        // The mask drops the file type bits, so a plain file's 0100600 becomes 0600. A missing
        // path gives -1, which matches no expected mode.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    for (const char *folder : {"", "/Documents", "/Caches", "/Config"})
        EXPECT_EQ(mode(root + QLatin1String(folder)), 0700) << folder;
    for (const QString &file : {QDir(root).filePath(QStringLiteral("Documents/OauthAccount.data")),
                                QDir(root).filePath(QStringLiteral("Documents/SettingAccount.data")), ini})
        EXPECT_EQ(mode(file), 0600) << file.toStdString();
}
