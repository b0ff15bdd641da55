// The settings files of ours the start opens, with something else in their
// place, or left open to others: the start neither blocks nor writes through
// a link, the defaults are used, and the next start is healthy.
#include "Endpoints.h"
#include "FeedCacheDamage.h"
#include "IniValues.h"
#include "LogCapture.h"
#include "Paths.h"
#include "TestEnv.h"
#include "UserDefaults.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes, int mode = 0600)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

int modeOf(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// What the camera host reads when zorvik.ini is not read.
const QString kNoFileHost = QStringLiteral("none in the file");

// The camera host zorvik.ini names (the tests' environment names another).
QString fileCameraHost()
{
    return Endpoints::setting(QStringLiteral("camera_host"), kNoFileHost);
}

// Something other than a file of ours in a settings file's place.
struct InPlace
{
    const char *name;
    CacheDamage::Aside aside;
    // Makes it at path; outside is a file beyond the home a link may name.
    std::function<void(const QString &path, const QString &outside)> make;
};

const InPlace kInPlace[] = {
    {"Fifo", CacheDamage::Aside::Fifo,
     [](const QString &path, const QString &) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
    {"Folder", CacheDamage::Aside::Folder,
     [](const QString &path, const QString &) { ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside"))); }},
    {"LinkOutOfTheHome", CacheDamage::Aside::Link,
     [](const QString &path, const QString &outside) { ASSERT_TRUE(QFile::link(outside, path)); }},
};

// A settings file beyond the home that a link names: it keeps its bytes.
constexpr char kOutsideSettings[] = "[General]\nprobe=xx\n[endpoints]\ncamera_host=10.9.9.9\n";

TEST(OwnSettingsFiles, SomethingElseInTheirPlaceIsMovedAsideAndTheDefaultsAreUsed)
{
    for (const InPlace &kind : kInPlace) {
        for (const char *name : {"zorvik.ini", "userdefaults.ini"}) {
            SCOPED_TRACE(std::string(kind.name) + " as " + name);
            QTemporaryDir elsewhere;
            const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("theirs.ini"));
            writeFile(outside, kOutsideSettings, 0644);
            const QString path = QDir(Paths::config()).filePath(QString::fromLatin1(name));
            QFile::remove(path);
            kind.make(path, outside);

            LogCapture log;
            // Before the mend a FIFO blocked here for ever, and a link was read.
            UserDefaults::standard().reload();
            EXPECT_EQ(fileCameraHost(), kNoFileHost);
            EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("probe")));
            UserDefaults::standard().setObjectForKey(QStringLiteral("de"), QStringLiteral("probe"));
            EXPECT_EQ(log.warnings("zorvik.app", {QString::fromLatin1(name), QStringLiteral("moved aside")}).size(), 1)
                << log.all().toStdString();
            EXPECT_TRUE(isAsideOfKind(path + QStringLiteral(".damaged"), kind.aside));
            EXPECT_EQ(fileBytes(outside), QByteArray(kOutsideSettings)) << "nothing beyond the home changes";
            EXPECT_EQ(modeOf(outside), 0644);

            // The next start: a file of ours, read without a word.
            LogCapture next;
            UserDefaults::standard().reload();
            EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("probe")), QStringLiteral("de"));
            EXPECT_EQ(fileCameraHost(), kNoFileHost);
            EXPECT_TRUE(next.warnings("zorvik.app").isEmpty()) << next.all().toStdString();
            EXPECT_EQ(modeOf(QDir(Paths::config()).filePath(QStringLiteral("userdefaults.ini"))), 0600);

            UserDefaults::standard().removeObjectForKey(QStringLiteral("probe"));
            QFile::remove(path);
            QFile::remove(path + QStringLiteral(".damaged"));
            QDir(path + QStringLiteral(".damaged")).removeRecursively();
        }
    }
}

TEST(OwnSettingsFiles, AConfigFolderLeftOpenIsMadeTheUsersAloneAgain)
{
    const QString folder = Paths::config();
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    LogCapture log;
    EXPECT_EQ(Paths::config(), folder);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(Paths::config(), folder);
    EXPECT_EQ(log.warnings("zorvik.app", {folder, QStringLiteral("0777"), QStringLiteral("0700")}).size(), 1)
        << log.all().toStdString();
}

// A settings file others could have written is not read: the program's own
// is moved aside (its next write makes one for the user alone), the user's
// own zorvik.ini stays for the user to mend.
TEST(OwnSettingsFiles, OneOthersCouldHaveWrittenIsNotRead)
{
    struct Row
    {
        const char *name;
        int mode;
        bool foreign; // owned by another user (needs root to make)
    };
    const Row rows[] = {{"GroupWritable", 0660, false}, {"WritableByAll", 0666, false}, {"AnotherUsers", 0600, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.foreign && ::geteuid() != 0) {
            std::cout << "skipped " << row.name << ": only root can give a file to another user\n";
            continue;
        }
        const QString ini = QDir(Paths::config()).filePath(QStringLiteral("zorvik.ini"));
        const QString defaults = QDir(Paths::config()).filePath(QStringLiteral("userdefaults.ini"));
        writeFile(ini, "[endpoints]\ncamera_host=10.9.9.9\n", row.mode);
        writeFile(defaults, "[General]\nprobe=xx\n", row.mode);
        if (row.foreign) {
            ASSERT_EQ(::chown(QFile::encodeName(ini).constData(), 65534, 65534), 0);
            ASSERT_EQ(::chown(QFile::encodeName(defaults).constData(), 65534, 65534), 0);
        }
        LogCapture log;
        UserDefaults::standard().reload();
        EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("probe")));
        EXPECT_EQ(fileCameraHost(), kNoFileHost);
        EXPECT_EQ(fileCameraHost(), kNoFileHost);
        EXPECT_EQ(log.warnings("zorvik.app", {QStringLiteral("zorvik.ini"), QStringLiteral("not read")}).size(), 1)
            << log.all().toStdString();
        EXPECT_EQ(log.warnings("zorvik.app", {QStringLiteral("userdefaults.ini"), QStringLiteral("not read")}).size(),
                  1);
        EXPECT_EQ(fileBytes(ini), QByteArray("[endpoints]\ncamera_host=10.9.9.9\n")) << "the user's file stays";
        EXPECT_EQ(modeOf(ini), row.mode);
        EXPECT_EQ(fileBytes(defaults + QStringLiteral(".untrusted")), QByteArray("[General]\nprobe=xx\n"));

        UserDefaults::standard().setObjectForKey(QStringLiteral("de"), QStringLiteral("probe"));
        EXPECT_EQ(modeOf(defaults), 0600);
        QFile::remove(ini);
        QFile::remove(defaults);
        QFile::remove(defaults + QStringLiteral(".untrusted"));
    }
}

// The bytes of a value as QSettings streams it: with the version it uses for
// "@Variant(…)" (Qt 4.0, no null flags) or "@DateTime(…)" (Qt 5.6).
QByteArray streamedIn(QDataStream::Version version, const std::function<void(QDataStream &, bool nullFlag)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    write(out, version >= QDataStream::Qt_4_2);
    return bytes;
}

// Each byte as an INI escape, as a damaged file might hold it.
QByteArray iniEscaped(const QByteArray &bytes)
{
    QByteArray out;
    for (const char c : bytes)
        out += "\\x" + QByteArray::number(uchar(c), 16);
    return out;
}

QByteArray nestedLists(QDataStream::Version version, int levels)
{
    return streamedIn(version, [levels](QDataStream &out, bool nullFlag) {
        for (int i = 0; i < levels; ++i) {
            out << quint32(9);
            if (nullFlag)
                out << qint8(0);
            out << quint32(1);
        }
        out << quint32(2);
        if (nullFlag)
            out << qint8(0);
        out << qint32(7);
    });
}

// A value QSettings streamed in without bounds as it loaded the file (a
// crash at every start) is left out alone; the file's other values stay.
TEST(OwnSettingsFiles, AValueQSettingsWouldStreamInUnboundedIsLeftOutAlone)
{
    const QByteArray hugeCount = streamedIn(QDataStream::Qt_4_0, [](QDataStream &out, bool) {
        out << quint32(9) << quint32(0xFFFFFFF0u) << quint32(2) << qint32(7);
    });
    const struct
    {
        const char *name;
        QByteArray line;
    } rows[] = {
        {"VariantNested200000Deep", "probe=@Variant(" + iniEscaped(nestedLists(QDataStream::Qt_4_0, 200000)) + ")"},
        {"VariantOf0xFFFFFFF0Items", "probe=@Variant(" + iniEscaped(hugeCount) + ")"},
        {"SecondItemOfAList", "probe=@ByteArray(a), \"@Variant(" + iniEscaped(hugeCount) + ")\""},
        {"DateTimeNested200000Deep", "probe=@DateTime(" + iniEscaped(nestedLists(QDataStream::Qt_5_6, 200000)) + ")"},
    };
    for (const auto &row : rows) {
        for (const char *name : {"userdefaults.ini", "zorvik.ini"}) {
            SCOPED_TRACE(std::string(row.name) + " in " + name);
            const QString path = QDir(Paths::config()).filePath(QString::fromLatin1(name));
            const QByteArray file = "[General]\nkept=1\n" + row.line + "\nalso=2\n[endpoints]\ncamera_host=10.1.1.1\n";
            writeFile(path, file);
            LogCapture log;
            UserDefaults::standard().reload();
            if (qstrcmp(name, "zorvik.ini") == 0) {
                EXPECT_EQ(fileCameraHost(), QStringLiteral("10.1.1.1"));
                EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("also")).toInt(), 2);
            } else {
                UserDefaults &defaults = UserDefaults::standard();
                EXPECT_EQ(defaults.integerForKey(QStringLiteral("kept")), 1);
                EXPECT_EQ(defaults.integerForKey(QStringLiteral("also")), 2);
                EXPECT_FALSE(defaults.contains(QStringLiteral("probe")));
                defaults.setObjectForKey(QStringLiteral("again"), QStringLiteral("probe"));
            }
            EXPECT_EQ(log.warnings("zorvik.app", {QStringLiteral("\"probe\""), QStringLiteral("damaged")}).size(), 1)
                << log.all().toStdString().substr(0, 2000);
            EXPECT_EQ(fileBytes(path + QStringLiteral(".damaged")), file);
            EXPECT_EQ(modeOf(path), 0600);

            // The next start reads the mended file without a word.
            LogCapture next;
            UserDefaults::standard().reload();
            if (qstrcmp(name, "zorvik.ini") == 0)
                EXPECT_EQ(fileCameraHost(), QStringLiteral("10.1.1.1"));
            else
                EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("probe")), QStringLiteral("again"));
            EXPECT_TRUE(next.warnings("zorvik.app").isEmpty()) << next.all().toStdString();
            QFile::remove(path);
            QFile::remove(path + QStringLiteral(".damaged"));
        }
    }
}

// Values of every kind our files hold, and texts that only look like an
// archive, are read as before and the file is left as it is.
TEST(OwnSettingsFiles, SoundValuesOfEveryKindAreKeptAsTheyAre)
{
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("text"), QStringLiteral("a, \"quoted\"; =\\ \t tail  ")},
        {QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b, c")}},
        {QStringLiteral("one"), QVariantList{QByteArray("\0\x01\xff", 3)}},
        {QStringLiteral("two"), QVariantList{QByteArray("\0\x09", 2), QByteArray("(@Variant(\x09))")}},
        {QStringLiteral("map"),
         QVariantMap{
             {QStringLiteral("k"), QVariantList{1, QStringLiteral("x"), QVariantMap{{QStringLiteral("deep"), true}}}}}},
        {QStringLiteral("looksLikeOne"), QStringLiteral("@Variant(\x01\x02)")},
        {QStringLiteral("zero"), QVariant(QString(QString(QChar(0)) + QStringLiteral("@Variant(")))},
        {QStringLiteral("number"), QVariant(42)},
        {QStringLiteral("big"), QVariant(qint64(1) << 40)},
        {QStringLiteral("utf8"), QString::fromUtf8("caf\xc3\xa9 \xe6\x97\xa5, \xf0\x9f\x93\xb7")},
    };
    UserDefaults &defaults = UserDefaults::standard();
    for (const auto &[key, value] : values)
        defaults.setObjectForKey(value, key);
    const QString path = defaults.fileName();
    const QByteArray file = fileBytes(path);
    EXPECT_TRUE(IniValues::damagedValues(file).isEmpty());
    LogCapture log;
    defaults.reload();
    EXPECT_TRUE(log.warnings("zorvik.app").isEmpty()) << log.all().toStdString();
    EXPECT_EQ(fileBytes(path), file);
    QSettings plain(path, QSettings::IniFormat);
    for (const auto &[key, value] : values)
        EXPECT_EQ(defaults.objectForKey(key), plain.value(key)) << key.toStdString();
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("one")).toList().value(0).toByteArray(),
              QByteArray("\0\x01\xff", 3));
}

} // namespace
