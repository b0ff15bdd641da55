/*
 * Checks how firmware versions are ordered and how a firmware record is archived, stored in the
 * user defaults, read back and built from a server answer. sampleRecord() supplies the filled
 * record that the archive, damage and restart tests compare against. The restart test runs this
 * same executable as a child, once to write and once to read, and steers it with two environment
 * variables so that both steps use the parent's home. Stored records live in the process-wide
 * UserDefaults::standard(), so a record left behind by one test is visible to the next.
 */
#include "ArchiveDamage.h"
#include "DataMD5.h"
#include "JNSettingProperties.h"
#include "LogCapture.h"
#include "TestEnv.h"
#include "UserDefaults.h"
#include "VersionCompare.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

TEST(VersionCompareTest, Table)
{
    // A row checks one direction only, so many pairs appear again with a and b swapped. The
    // relation is strict: equal versions give false both ways.
    const struct
    {
        const char *a;
        const char *b;
        // A part that is no number counts as zero: "1.x.3" is smaller than "1.0.4" just as "1.0.3"
        // would be. A suffix puts a version below the same one without it, but two suffixes are
        // not ranked, so "-a" against "-b" is false. The last row guards the number size: if
        // 99999999999 were read as 0, the result would turn true.
        bool smaller;
    } table[] = {
        {"1.0.7", "1.0.10", true},
        {"1.0.10", "1.0.7", false},
        {"1.0.7", "1.0.7", false},
        {"2.0.0", "1.9.9", false},
        {"1.9.9", "2.0.0", true},
        {"1.x.3", "1.0.4", true},
        {"", "", false},
        {"1.0.7-beta", "1.0.7", true},
        {"1.0.7", "1.0.7-beta", false},
        {"1.0.7-a", "1.0.7-b", false},
        {"1.0.6", "1.0.7-beta", true},
        // Different part counts compare as if padded with zero parts.
        {"1.0", "1.0.7", true},
        {"1.0.7", "1.0", false},
        {"1.0", "1.0.1", true},
        {"1.0.1", "1.0", false},
        {"1.0.9", "1.1", true},
        {"1.1", "1.0.9", false},
        {"1.0", "1.0.0", false},
        {"1.0.0", "1.0", false},
        {"1", "1.0.0-beta", false},
        {"", "1.0.7", true},
        {"1.0.7", "", false},
        {"1.0.6.9", "1.0.7", true},
        {"99999999999.0", "1.0", false},
    };
    for (const auto &row : table)
        EXPECT_EQ(isVersionSmallerThan(row.a, row.b), row.smaller) << row.a << " < " << row.b;
}

// The digest in the archive test depends on these exact values, so changing one character here
// breaks it. The memo mixes non-ASCII text with a line break to show that both survive archiving.
JNSettingProperties sampleRecord()
{
    JNSettingProperties p;
    p.code = 20000;
    p.md5Code = "0123456789abcdef0123456789abcdef";
    p.firmwareMemo = QString::fromUtf8("修复录像问题\nline two");
    p.firmwareCode = "1.0.9";
    p.firmwareUrl = "http://127.0.0.1/firmware.bin";
    p.hardwareCode = "Q47";
    p.downloadedFileName = "firmware_1.0.9.bin";
    return p;
}

TEST(FirmwareRecordTest, ArchiveKeepsAllFieldsAndRefusesDamage)
{
    const JNSettingProperties p = sampleRecord();
    const auto restored = JNSettingProperties::fromArchivedData(p.archivedData());
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(*restored, p);
    // The digest of this record as the archiver before the shared KeyedArchive
    // (commit a20720e, built from its own sources) writes it: archives that
    // earlier runs stored still read.
    EXPECT_EQ(MD5(p.archivedData()), "77282f4ea223873df98a1bd8f65cfce7");

    // A record with nothing filled in still has to come back as a record, not be taken for a
    // missing one.
    EXPECT_EQ(*JNSettingProperties::fromArchivedData(JNSettingProperties().archivedData()), JNSettingProperties());
    const QByteArray data = p.archivedData();
    // The archive opens with three 4-byte numbers, so the cuts leave nothing, part of the magic,
    // and one byte of the entry count (bytes 8 to 11), then half the data and all but the last
    // byte.
    for (int cut : {0, 3, 9, int(data.size() / 2), int(data.size() - 1)})
        EXPECT_FALSE(JNSettingProperties::fromArchivedData(data.left(cut)).has_value()) << cut;
    EXPECT_FALSE(JNSettingProperties::fromArchivedData(QByteArray(64, '\xff')).has_value());
}

// A damaged stored record (one that overflowed the stack or asked for 128 GB
// at every start that met a camera) counts as none, is said once, and the
// next record stored takes its place.
TEST(FirmwareRecordTest, DamagedStoredRecordCountsAsNoneIsSaidOnceAndReplaced)
{
    const QByteArray good = sampleRecord().archivedData();
    // The magic, the version, one entry and its key: where a value goes.
    const QByteArray beforeValue = streamed([](QDataStream &out) {
        out << quint32(0x4A4E5350) << quint32(1) << quint32(1) << QStringLiteral("firmwareMemo");
    });
    UserDefaults &defaults = UserDefaults::standard();
    for (const ArchiveDamage &damage : archiveDamages()) {
        SCOPED_TRACE(damage.name);
        const QByteArray damaged = damage.make(beforeValue, good);
        EXPECT_FALSE(JNSettingProperties::fromArchivedData(damaged).has_value());
        // Puts the raw bytes under the key directly, because store() builds its archive from a
        // record and could not produce these.
        defaults.setObjectForKey(damaged, JNSettingProperties::kUserDefaultsKey);
        // Created after the direct decode above and anew in each round, so the count below covers
        // just the two stored() calls.
        LogCapture log;
        EXPECT_FALSE(JNSettingProperties::stored().has_value());
        EXPECT_FALSE(JNSettingProperties::stored().has_value());
        EXPECT_EQ(log.warnings("zorvik.firmware", {"firmware record", "damaged", defaults.fileName()}).size(), 1)
            << log.all().toStdString();
        EXPECT_FALSE(defaults.contains(JNSettingProperties::kUserDefaultsKey));
        sampleRecord().store();
        EXPECT_EQ(JNSettingProperties::stored(), std::optional<JNSettingProperties>(sampleRecord()));
        // Without this the last round would leave a record behind, and the restart test expects to
        // find none when it begins.
        JNSettingProperties::removeStored();
    }
}

TEST(FirmwareRecordTest, ArchiveWithoutDownloadedFileNameLeavesItEmpty)
{
    // An archive of an older build that did not yet write the file name.
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The stream version decides how QVariant values are laid out, so it is fixed here instead of
    // following the Qt in use.
    out.setVersion(QDataStream::Qt_6_0);
    // The third number is the entry count and has to match the two key and value pairs that
    // follow.
    out << quint32(0x4A4E5350) << quint32(1) << quint32(2) << QString("firmwareCode") << QVariant(QString("1.0.8"))
        << QString("code") << QVariant::fromValue<qint32>(20000);
    const auto restored = JNSettingProperties::fromArchivedData(data);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->firmwareCode, "1.0.8");
    EXPECT_EQ(restored->code, 20000);
    EXPECT_TRUE(restored->downloadedFileName.isEmpty());
    EXPECT_TRUE(restored->md5Code.isEmpty());
}

// The code is accepted as text or as a number, but a number given for a text member is dropped,
// not converted: 47 leaves hardwareCode empty. A downloadedFileName from the server is ignored as
// well.
TEST(FirmwareRecordTest, ServerRecordByMemberName)
{
    const JNSettingProperties p = JNSettingProperties::fromServerRecord({{"code", "20000"},
                                                                         {"md5Code", "abc"},
                                                                         {"firmwareCode", "1.0.9"},
                                                                         {"hardwareCode", 47},
                                                                         {"firmwareUrl", "http://x"},
                                                                         {"firmwareMemo", "notes"},
                                                                         {"downloadedFileName", "ignored"}});
    EXPECT_EQ(p.code, 20000);
    EXPECT_EQ(p.md5Code, "abc");
    EXPECT_EQ(p.firmwareCode, "1.0.9");
    EXPECT_TRUE(p.hardwareCode.isEmpty());
    EXPECT_TRUE(p.downloadedFileName.isEmpty());
    EXPECT_EQ(JNSettingProperties::fromServerRecord({{"code", 20000}}).code, 20000);
}

// Runs one step of the restart test in a fresh process of this executable.
int runChildStep(const char *step)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZORVIK_FIRMWARE_RECORD_STEP", step);
    // The home travels under a second name because the child's test main replaces ZORVIK_HOME
    // before the step runs.
    env.insert("ZORVIK_FIRMWARE_RECORD_HOME", qEnvironmentVariable("ZORVIK_HOME"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=FirmwareRecordRestartStep.DISABLED_Run", "--gtest_also_run_disabled_tests"});
    // False covers a child that did not start as well as one still running after 60 seconds; the
    // QProcess destructor then kills the latter.
    if (!child.waitForFinished(60000))
        return -1;
    // An exit code means something only after a normal exit, so a crash is reported as -1 too.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

TEST(FirmwareRecordTest, StoredRecordSurvivesARestart)
{
    const QByteArray home = qgetenv("ZORVIK_HOME");
    ASSERT_FALSE(home.isEmpty());
    EXPECT_FALSE(JNSettingProperties::stored().has_value());
    // Asserted, since reading makes no sense once the write step has failed.
    ASSERT_EQ(runChildStep("write"), 0);
    ASSERT_EQ(runChildStep("read"), 0);
    // The record was written by another process, so the defaults are loaded again before looking
    // it up.
    UserDefaults::standard().reload();
    const auto stored = JNSettingProperties::stored();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, sampleRecord());
}

TEST(FirmwareRecordRestartStep, DISABLED_Run)
{
    const QByteArray step = qgetenv("ZORVIK_FIRMWARE_RECORD_STEP");
    if (step.isEmpty())
        GTEST_SKIP() << "runs only as a child of StoredRecordSurvivesARestart";
    // The test main gave this process a home of its own; use the parent's.
    qputenv("ZORVIK_HOME", qgetenv("ZORVIK_FIRMWARE_RECORD_HOME"));
    // Has to follow the change of ZORVIK_HOME, so that the reload looks in the parent's home.
    UserDefaults::standard().reload();
    // The write step checks nothing itself; the proof is left to the next process.
    if (step == "write") {
        sampleRecord().store();
        return;
    }
    const auto stored = JNSettingProperties::stored();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, sampleRecord());
}

} // namespace
