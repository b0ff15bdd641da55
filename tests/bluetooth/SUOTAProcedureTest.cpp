/*
 * Runs firmware updates through SUOTAProcedure against a simulated peripheral and checks the bytes
 * written, the log, the signals and the tear-down. A test first builds a rig with a connected
 * device, gives the procedure its manager, image file and parameters, and only then calls start().
 * From there the fake device's status notifications and write confirmations move the update on,
 * while waitUntil() waits for a signal or a recorded write. Tests about time-outs create a
 * ManualClock before the procedure starts, so time moves only when they advance it and the limit
 * can be met to the millisecond.
 */
#include "SUOTAProcedure.h"
#include "BluetoothManager.h"
#include "BluetoothNames.h"
#include "BluetoothTestSupport.h"
#include "Clock.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "SUOTAStatusMessages.h"

#include <QSignalSpy>
#include <QUrl>

namespace {
using Write = FakeBlePeripheral::Write;

// The four pin numbers all differ, so a swapped pair shows up in the GPIO word: MISO, MOSI, CS and
// SCK fill it from the highest byte down, which gives 0x05060300. Only the block size varies
// between tests.
SUOTAProcedure::Parameters spiParameters(quint16 blockSize)
{
    SUOTAProcedure::Parameters p;
    p.memoryType = 0x13;
    p.memoryBank = 1;
    p.spiMISOAddress = 0x05;
    p.spiMOSIAddress = 0x06;
    p.spiCSAddress = 0x03;
    p.spiSCKAddress = 0x00;
    p.blockSize = blockSize;
    return p;
}

// Takes ints rather than chars so that values above 127, such as 0xFE, can stand in the braces
// without a narrowing error; the cast to char is made here.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.push_back(char(b));
    return out;
}

// The checksum the procedure appends to the image: all bytes XORed together. Empty data gives 0,
// and a file followed by its own checksum XORs to 0.
char xorOf(const QByteArray &data)
{
    char x = 0;
    for (char c : data)
        x ^= c;
    return x;
}

class SUOTAProcedureTest : public BluetoothTest
{
};
} // namespace

// Pins the exact order, bytes and write type of a complete update, then its log. The 1000-byte
// file and its checksum byte make 1001 bytes: four blocks of 240 and a last one of 41.
TEST_F(SUOTAProcedureTest, WholeUpdateByteByByteWithItsLog)
{
    SuotaRig rig;
    ASSERT_TRUE(rig.ready);
    const QByteArray file = patternBytes(1000);
    // The space in the name is deliberate: the log check below needs a URL that has something to
    // encode.
    const QString path = writeImage(QStringLiteral("fw 1.bin"), file);

    SUOTAProcedure procedure;
    procedure.setManager(rig.manager);
    procedure.setFileUrl(QUrl::fromLocalFile(path));
    procedure.setParameters(spiParameters(240));
    QSignalSpy progress(&procedure, &SUOTAProcedure::progressChanged);
    QSignalSpy question(&procedure, &SUOTAProcedure::rebootQuestion);
    QSignalSpy finished(&procedure, &SUOTAProcedure::finished);
    QSignalSpy failed(&procedure, &SUOTAProcedure::failed);
    // Writes already recorded while the rig was set up are left out of the comparison by starting
    // from this count.
    const int writesBefore = int(rig.peripheral->writes.size());

    ASSERT_TRUE(procedure.start());
    // The device reports its status by notification, so the procedure must have subscribed by the
    // time start() returns; otherwise the answer to the first word would be lost.
    EXPECT_TRUE(rig.peripheral->isNotifying(FakeSuotaPeripheral::status()));
    ASSERT_TRUE(waitUntil([&] { return question.size() == 1; })) << procedure.log().toStdString();
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_FALSE(procedure.isTimeoutPending()); // the question waits for the user, not the device

    // What the device must end up with: the file plus one checksum byte, 1001 bytes in all. The
    // chunks expected below are cut from this, not from the bare file.
    const QByteArray image = file + QByteArray(1, xorOf(file));
    QList<Write> expected;
    auto add = [&](const QUuid &c, const QByteArray &data, BlePeripheral::WriteType type) {
        expected.push_back({c, data, type});
    };
    // Words go out with the lowest byte first: type 0x13 and bank 1 form 0x13000001, sent as 01 00
    // 00 13. Setup words and lengths are written with response, image data without.
    add(FakeSuotaPeripheral::memoryDevice(), bytes({0x01, 0x00, 0x00, 0x13}), BlePeripheral::WithResponse);
    add(FakeSuotaPeripheral::gpioMap(), bytes({0x00, 0x03, 0x06, 0x05}), BlePeripheral::WithResponse);
    // The length is written once for a run of equal blocks, here F0 00 for 240. It is not repeated
    // before blocks two to four.
    add(FakeSuotaPeripheral::patchLength(), bytes({0xF0, 0x00}), BlePeripheral::WithResponse);
    // Offset into the image, carried on through both loops: 4 blocks of 12 chunks of 20 bytes
    // bring it to 960.
    int at = 0;
    for (int block = 0; block < 4; ++block) {
        for (int chunk = 0; chunk < 12; ++chunk, at += 20)
            add(FakeSuotaPeripheral::patchData(), image.mid(at, 20), BlePeripheral::WithoutResponse);
    }
    // The remaining 1001 - 960 = 41 bytes are shorter than a block, so the device must be told the
    // new length before it gets them.
    add(FakeSuotaPeripheral::patchLength(), bytes({41, 0x00}), BlePeripheral::WithResponse);
    // The 41 bytes go out as 20, 20 and 1; the last chunk holds nothing but the checksum.
    for (int size : {20, 20, 1}) {
        add(FakeSuotaPeripheral::patchData(), image.mid(at, size), BlePeripheral::WithoutResponse);
        at += size;
    }
    // The end word 0xFE000000 follows the last block. The question about the reboot comes after
    // it, so it must be the last write up to here.
    add(FakeSuotaPeripheral::memoryDevice(), bytes({0x00, 0x00, 0x00, 0xFE}), BlePeripheral::WithResponse);

    const QList<Write> writes = rig.peripheral->writes.mid(writesBefore);
    // Has to stop the test on a mismatch, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(writes.size(), expected.size());
    for (int i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writes.at(i).characteristic, expected.at(i).characteristic);
        // Compared as hex so that a failure prints readable bytes.
        EXPECT_EQ(writes.at(i).data.toHex(), expected.at(i).data.toHex());
        EXPECT_EQ(writes.at(i).type, expected.at(i).type);
    }
    EXPECT_EQ(rig.peripheral->image, image);
    // The procedure's own copy holds the checksum too, so its size is 1001 and not the size of the
    // file.
    EXPECT_EQ(procedure.fileData(), image);

    // Progress runs from the first chunk to the whole image.
    ASSERT_EQ(progress.size(), 51);
    // One signal per chunk: 4 * 12 + 3 = 51. The first reports 20/1001, about 1.998 percent, and
    // the whole-number argument is 1, so the percentage is cut off and not rounded.
    EXPECT_DOUBLE_EQ(progress.first().at(0).toDouble(), 20.0 / 1001.0);
    EXPECT_EQ(progress.first().at(1).toInt(), 1);
    EXPECT_DOUBLE_EQ(progress.last().at(0).toDouble(), 1.0);
    EXPECT_EQ(progress.last().at(1).toInt(), 100);

    // The update rests at the question until this call; only then is 0xFD000000 written and
    // finished() emitted.
    procedure.reboot();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    EXPECT_TRUE(rig.peripheral->rebooted);
    EXPECT_EQ(rig.peripheral->writes.last().data.toHex(), QByteArray("000000fd"));

    const QStringList log = procedure.log().split(QLatin1Char('\n'));
    // The log shows the URL fully encoded, with the space as %20, so the expected line is built
    // the same way.
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    EXPECT_TRUE(url.contains(QStringLiteral("fw%201.bin")));
    // The log starts with a line break, hence the empty first entry. Hex numbers are padded on the
    // left to a fixed width: the GPIO word 0x05060300 loses its leading zero and gets a space
    // instead, and 0xf0 gets two besides the separating one.
    const QStringList head{QString(),
                           "*** Next step: 1",
                           "Sending data: 0x13000001",
                           "SPOTA started for downloading image (SUOTA application)",
                           "*** Next step: 2",
                           "Sending data:  0x5060300",
                           "*** Next step: 3",
                           "Loading data from " + url,
                           "Checksum for file: 0x22",
                           "Size: 1001",
                           "*** Next step: 4",
                           "Sending data:   0xf0",
                           "*** Next step: 5",
                           "Sending bytes 0 to 20 (0/240) of 1001",
                           "Sending bytes 20 to 40 (20/240) of 1001"};
    EXPECT_EQ(log.mid(0, head.size()), head);
    // The length 0x29 is 41, and step 5 comes again for the short block. The success text appears
    // twice: once for the last block's status and once for the answer to the end word.
    const QStringList tail{"Sending data:   0x29",
                           "*** Next step: 5",
                           "Sending bytes 960 to 980 (0/41) of 1001",
                           "Sending bytes 980 to 1000 (20/41) of 1001",
                           "Sending bytes 1000 to 1001 (40/41) of 1001",
                           "SPOTA process completed successfully.",
                           "*** Next step: 6",
                           "Sending data: 0xfe000000",
                           "SPOTA process completed successfully.",
                           "*** Next step: 7",
                           "Sending data: 0xfd000000",
                           "*** Next step: 8"};
    EXPECT_EQ(log.mid(log.size() - tail.size()), tail);
}

TEST_F(SUOTAProcedureTest, BlocksAndChunksFollowTheBlockSize)
{
    // The last two lists are what the fake device records: the lengths written to it, and the size
    // of each chunk in order of arrival.
    struct Case
    {
        int fileSize;
        quint16 blockSize;
        QList<int> patchLengths;
        QList<int> chunkSizes;
    };
    // The round brackets matter: QList<int>{n, size} would be a list of two numbers instead of n
    // copies of size.
    auto repeat = [](int n, int size) { return QList<int>(n, size); };
    // Image sizes are one more than the file sizes because of the checksum. 1001 in blocks of 250
    // leaves 1 byte: the first block is 12 * 20 + 10, the next three are 750 bytes in 75 chunks of
    // 10. 479 + 1 is exactly two blocks of 240, and 100 + 1 fits in one block.
    const QList<Case> cases{
        // The tail chunk of the first block (10 bytes) sets the size of every later chunk.
        {1000, 250, {250, 1}, repeat(12, 20) + QList<int>{10} + repeat(75, 10) + QList<int>{1}},
        // A multiple of the block size: no shorter block, no second length.
        {479, 240, {240}, repeat(24, 20)},
        // Shorter than one block: one block of the image's length.
        {100, 240, {101}, repeat(5, 20) + QList<int>{1}},
    };
    for (const Case &c : cases) {
        // Joins both sizes into one number for the failure message: 1000 and 250 read as 1000250.
        SCOPED_TRACE(c.fileSize * 1000 + c.blockSize);
        SuotaRig rig;
        ASSERT_TRUE(rig.ready);
        const QByteArray file = patternBytes(c.fileSize, c.blockSize);
        SUOTAProcedure procedure;
        procedure.setManager(rig.manager);
        procedure.setFileUrl(QUrl::fromLocalFile(writeImage(QStringLiteral("image.img"), file)));
        procedure.setParameters(spiParameters(c.blockSize));
        QSignalSpy question(&procedure, &SUOTAProcedure::rebootQuestion);
        ASSERT_TRUE(procedure.start());
        ASSERT_TRUE(waitUntil([&] { return question.size() == 1; })) << procedure.log().toStdString();
        EXPECT_EQ(rig.peripheral->patchLengths, c.patchLengths);
        EXPECT_EQ(rig.peripheral->chunkSizes, c.chunkSizes);
        // Compared as a whole, so a chunk that is lost, repeated or out of order fails even when
        // the sizes are right.
        EXPECT_EQ(rig.peripheral->image, file + QByteArray(1, xorOf(file)));
        EXPECT_TRUE(rig.peripheral->endReceived);
    }
}

TEST_F(SUOTAProcedureTest, WordsForEachMemoryAndAZeroChecksum)
{
    // For I2C the GPIO word holds the device address above the two pins, SCL before SDA: 0x50,
    // 0x03 and 0x02 give 0x00500302. The memory word has the type in its top byte and the bank in
    // its lowest.
    SUOTAProcedure::Parameters i2c;
    i2c.memoryType = 0x12;
    i2c.memoryBank = 2;
    i2c.i2cAddress = 0x50;
    i2c.i2cSDAAddress = 0x02;
    i2c.i2cSCLAddress = 0x03;
    EXPECT_EQ(SUOTAProcedure::memoryDeviceWord(i2c), 0x12000002u);
    EXPECT_EQ(SUOTAProcedure::gpioMapWord(i2c), 0x00500302u);
    EXPECT_EQ(SUOTAProcedure::gpioMapWord(spiParameters(240)), 0x05060300u);
    // A pin is set but no memory type, and the GPIO word is still 0: the type decides which fields
    // are used.
    SUOTAProcedure::Parameters none;
    none.spiMISOAddress = 0x05;
    EXPECT_EQ(SUOTAProcedure::gpioMapWord(none), 0u);
    EXPECT_EQ(SUOTAProcedure::littleEndian(240, 2).toHex(), QByteArray("f000"));

    SuotaRig rig;
    ASSERT_TRUE(rig.ready);
    SUOTAProcedure procedure;
    procedure.setManager(rig.manager);
    // An XOR over 64 zero bytes is 0, which makes the checksum byte a zero as well and the image
    // 65 zeros.
    procedure.setFileUrl(QUrl::fromLocalFile(writeImage(QStringLiteral("zero.bin"), QByteArray(64, '\0'))));
    i2c.blockSize = 240;
    procedure.setParameters(i2c);
    QSignalSpy question(&procedure, &SUOTAProcedure::rebootQuestion);
    ASSERT_TRUE(procedure.start());
    ASSERT_TRUE(waitUntil([&] { return question.size() == 1; }));
    EXPECT_EQ(rig.peripheral->memoryDeviceWords, QList<quint32>{0x12000002u});
    EXPECT_EQ(rig.peripheral->gpioMaps, QList<quint32>{0x00500302u});
    // A zero checksum is logged as a bare 0 padded to four places, without the 0x that other
    // values carry.
    EXPECT_TRUE(procedure.log().contains(QStringLiteral("\nChecksum for file:    0\n")));
    EXPECT_EQ(rig.peripheral->image, QByteArray(65, '\0'));
}

TEST_F(SUOTAProcedureTest, RefusesToStartWithAMessage)
{
    // One usable file serves the cases that fail for another reason, so only the tested fault can
    // cause the refusal.
    const QString good = writeImage(QStringLiteral("good.bin"), patternBytes(300));
    const QString empty = writeImage(QStringLiteral("empty.bin"), QByteArray());
    // A folder whose name looks like an image file: it exists, yet cannot be read as one.
    QDir(Paths::documents()).mkpath(QStringLiteral("folder.bin"));
    const QString folder = QDir(Paths::documents()).filePath(QStringLiteral("folder.bin"));
    // A default omit value leaves the device complete. Each case breaks a single precondition and
    // names the message it must lead to.
    struct Case
    {
        const char *name;
        QUuid omit;
        QString path;
        quint16 blockSize;
        bool connected;
        QString message;
    };
    const QList<Case> cases{
        {"no status characteristic", FakeSuotaPeripheral::status(), good, 240, true,
         "The device has no SUOTA characteristic 5F78DF94-798C-46F5-990A-B3EB6A065C88."},
        {"no patch data characteristic", FakeSuotaPeripheral::patchData(), good, 240, true,
         "The device has no SUOTA characteristic 457871E8-D516-4CA1-9116-57D0B17B9CB2."},
        {"missing file", {}, good + ".gone", 240, true, "The image file good.bin.gone cannot be read."},
        {"a folder", {}, folder, 240, true, "The image file folder.bin cannot be read."},
        {"empty file", {}, empty, 240, true, "The image file empty.bin is empty."},
        {"block size 0", {}, good, 0, true, "The block size must be more than 0."},
        {"not connected", {}, good, 240, false, "The device is not connected."},
    };
    NotificationCenter &center = NotificationCenter::defaultCenter();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SuotaRig rig(c.omit);
        ASSERT_TRUE(rig.ready);
        // Done after the ready check, since a rig that never came up would fail for the wrong
        // reason.
        if (!c.connected)
            rig.peripheral->setState(BlePeripheral::Disconnected);
        // Counts taken before the procedure exists; a refused start must leave both the writes and
        // the observers as they were.
        const int writes = int(rig.peripheral->writes.size());
        const int observers = center.observerCount(BluetoothNotification::DidReceiveValue);
        SUOTAProcedure procedure;
        procedure.setManager(rig.manager);
        procedure.setFileUrl(QUrl::fromLocalFile(c.path));
        procedure.setParameters(spiParameters(c.blockSize));
        QSignalSpy failed(&procedure, &SUOTAProcedure::failed);
        // Created just before start(), so warnings from the set-up are not counted.
        LogCapture capture;
        // A refusal is reported before start() returns: false is returned and failed() has already
        // been emitted once, with no events run in between.
        EXPECT_FALSE(procedure.start());
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed.first().at(0).toString(), c.message);
        // One warning names the file by its whole path, and why.
        const QStringList warnings = capture.warnings("zorvik.bluetooth");
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().contains(c.path)) << qPrintable(warnings.first());
        EXPECT_TRUE(warnings.first().endsWith(c.message)) << qPrintable(warnings.first());
        // The log opens with a line break and has the message alone; not even the first step is
        // announced.
        EXPECT_EQ(procedure.log(), "\n" + c.message);
        EXPECT_EQ(rig.peripheral->writes.size(), writes);
        // The refusal comes before the subscription, so the device is not asked to change its
        // notifications.
        EXPECT_TRUE(rig.peripheral->notifyRequests.isEmpty());
        EXPECT_EQ(center.observerCount(BluetoothNotification::DidReceiveValue), observers);
        EXPECT_FALSE(procedure.isTimeoutPending());
    }
}

TEST_F(SUOTAProcedureTest, StopsOnAWrongStatusOrAWriteError)
{
    // The script changes the fake device before the update starts. The message is what the user
    // gets, and logged is a part the warning must contain besides.
    struct Case
    {
        const char *name;
        std::function<void(FakeSuotaPeripheral &)> script;
        QString message;
        int writesMade;      // by the procedure, before it stopped
        QString logged;      // what the warning adds: the device's status code
        bool failure = true; // the line calls it a failure (a success status out of turn is not one)
    };
    // The write counts include the refused write. A bad first answer stops after the memory word,
    // a refused GPIO map after two writes. Chunks go out without waiting for a response, so all 12
    // of the first block (240 / 20) are written before their error is dealt with, after the three
    // writes of the set-up.
    const QList<Case> cases{
        // A status other than the one awaited stops the update with that status's own text.
        {"status 2 where 0x10 is awaited", [](FakeSuotaPeripheral &p) { p.answerToMemoryDevice = 2; },
         "SPOTA process completed successfully.", 1,
         "stopped at step 2: the device answered status 2 (\"SPOTA process completed successfully.\") out of turn, "
         "where status 16 was awaited",
         false},
        {"an error status", [](FakeSuotaPeripheral &p) { p.answerToMemoryDevice = 0x11; }, "Invalid image bank", 1,
         "status 17"},
        {"an unknown status", [](FakeSuotaPeripheral &p) { p.answerToMemoryDevice = 0x20; }, "Unknown error", 1,
         "status 32"},
        {"the GPIO map refused",
         [](FakeSuotaPeripheral &p) { p.writeErrors.insert(FakeSuotaPeripheral::gpioMap(), "Write not permitted"); },
         "Writing to the device failed: Write not permitted", 2, "a.bin failed at step "},
        {"a data chunk refused",
         [](FakeSuotaPeripheral &p) { p.writeErrors.insert(FakeSuotaPeripheral::patchData(), "Link lost"); },
         "Writing to the device failed: Link lost", 3 + 12, "a.bin failed at step "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SuotaRig rig;
        ASSERT_TRUE(rig.ready);
        c.script(*rig.peripheral);
        const int before = int(rig.peripheral->writes.size());
        SUOTAProcedure procedure;
        procedure.setManager(rig.manager);
        procedure.setFileUrl(QUrl::fromLocalFile(writeImage(QStringLiteral("a.bin"), patternBytes(600))));
        procedure.setParameters(spiParameters(240));
        QSignalSpy failed(&procedure, &SUOTAProcedure::failed);
        LogCapture capture;
        // start() succeeds in these cases; the fault is met only when the device answers, so
        // failed() has to be waited for.
        ASSERT_TRUE(procedure.start());
        ASSERT_TRUE(waitUntil([&] { return failed.size() == 1; })) << procedure.log().toStdString();
        EXPECT_EQ(failed.first().at(0).toString(), c.message);
        const QStringList warnings = capture.warnings("zorvik.bluetooth");
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().contains(c.logged)) << qPrintable(warnings.first());
        // Checked in both directions: a real failure must end in its message and say "failed",
        // while a success status out of turn must do neither.
        EXPECT_EQ(warnings.first().endsWith(": " + c.message), c.failure) << qPrintable(warnings.first());
        EXPECT_EQ(warnings.first().contains(QLatin1String("failed")), c.failure) << qPrintable(warnings.first());
        EXPECT_FALSE(procedure.isTimeoutPending());
        // Zero in both fields means that no step is running and no status is awaited, so a later
        // status cannot move the update on.
        EXPECT_EQ(procedure.step(), 0);
        EXPECT_EQ(procedure.expectedValue(), 0);
        // Nothing more goes out; a later status is only logged.
        settleEvents();
        EXPECT_EQ(rig.peripheral->writes.size() - before, c.writesMade);
        // The failure does not stop the logging of what the device sends, but it must not lead to
        // a second failed() or to another write.
        rig.peripheral->sendStatus(2);
        ASSERT_TRUE(waitUntil([&] { return procedure.log().endsWith(SUOTAStatusMessages::text(2)); }));
        EXPECT_EQ(failed.size(), 1);
        EXPECT_EQ(rig.peripheral->writes.size() - before, c.writesMade);
    }
}

// A device that goes (out of range, switched off) is noticed when the central
// reports it, not at the time-out, and nothing more is written to it, also
// when reports it sent before it went arrive afterwards.
TEST_F(SUOTAProcedureTest, ADisconnectedDeviceFailsTheUpdateAtOnce)
{
    // The two cases differ in who acts next: the device, whose status is due, or the procedure,
    // which still has chunks to send.
    struct Case
    {
        const char *name;
        bool midBlock; // else while a block's status is awaited
    };
    for (const Case &c : {Case{"while a status is awaited", false}, Case{"in the middle of a block", true}}) {
        SCOPED_TRACE(c.name);
        SuotaRig rig;
        ASSERT_TRUE(rig.ready);
        BluetoothManager central;
        // The clock is never advanced here, so a failure cannot come from the time-out.
        ManualClock clock;
        SUOTAProcedure procedure;
        procedure.setManager(rig.manager);
        procedure.setFileUrl(QUrl::fromLocalFile(writeImage(QStringLiteral("a.bin"), patternBytes(2000))));
        procedure.setParameters(spiParameters(240));
        QSignalSpy failed(&procedure, &SUOTAProcedure::failed);
        // Minus one means the drop has not happened yet. The count is taken before the connection
        // is cut, so a write made while the drop is being handled would exceed it.
        int writesAtDrop = -1;
        auto drop = [&] {
            writesAtDrop = int(rig.peripheral->writes.size());
            FakeBleCentral::last()->dropConnection(rig.peripheral.get());
        };
        int chunks = 0;
        // With 12 chunks to a block, the 15th is the third of the second block. The drop then
        // happens inside the procedure's own signal, while it is busy sending, and the sending
        // must end there.
        QObject::connect(&procedure, &SUOTAProcedure::progressChanged, [&] {
            if (c.midBlock && ++chunks == 15)
                drop();
        });
        // A silent device sends no status by itself, which lets the test choose the moment of each
        // answer.
        if (!c.midBlock)
            rig.peripheral->silent = true;
        ASSERT_TRUE(procedure.start());
        if (!c.midBlock) {
            // Stands in for the device's answer to the memory word. The first block follows, and
            // after its 12 chunks the procedure waits for a status.
            rig.peripheral->notify(FakeSuotaPeripheral::status(), QByteArray(1, char(0x10)));
            ASSERT_TRUE(waitUntil([&] { return rig.peripheral->chunkSizes.size() == 12; }));
            drop();
            // The block's status, sent before the device went, comes late.
            rig.peripheral->notify(FakeSuotaPeripheral::status(), QByteArray(1, char(2)));
        }
        // Needed for the case in the middle of a block, where the drop comes from the progress
        // handler while events run; in the other case it is already done.
        ASSERT_TRUE(waitUntil([&] { return writesAtDrop >= 0; }));
        // At once: no time has passed on the clock.
        ASSERT_EQ(failed.size(), 1) << procedure.log().toStdString();
        EXPECT_EQ(failed.first().at(0).toString(), "The device disconnected.");
        EXPECT_FALSE(procedure.isTimeoutPending());
        settleEvents();
        // The count from the moment of the drop still holds after pending events have run, so
        // neither the late status nor a queued step caused a write.
        EXPECT_EQ(rig.peripheral->writes.size(), writesAtDrop);
        EXPECT_EQ(failed.size(), 1);
    }
}

TEST_F(SUOTAProcedureTest, EachWaitEndsWithATimeOut)
{
    // The script sets where the device falls quiet, and the write count tells how far the update
    // gets before that.
    struct Case
    {
        const char *name;
        std::function<void(FakeSuotaPeripheral &)> script;
        int writesMade;
    };
    // The two cases cover two kinds of wait: one for a status notification, one for the
    // confirmation of a write with response.
    const QList<Case> cases{
        {"no status after the memory-device word", [](FakeSuotaPeripheral &p) { p.silent = true; }, 1},
        {"no confirmation of the GPIO map",
         [](FakeSuotaPeripheral &p) {
             p.answerToMemoryDevice = 0x10;
             p.confirmWrites = false;
         },
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SuotaRig rig;
        ASSERT_TRUE(rig.ready);
        ManualClock clock;
        c.script(*rig.peripheral);
        const int before = int(rig.peripheral->writes.size());
        SUOTAProcedure procedure;
        procedure.setManager(rig.manager);
        procedure.setFileUrl(QUrl::fromLocalFile(writeImage(QStringLiteral("a.bin"), patternBytes(600))));
        procedure.setParameters(spiParameters(240));
        QSignalSpy failed(&procedure, &SUOTAProcedure::failed);
        ASSERT_TRUE(procedure.start());
        ASSERT_TRUE(waitUntil([&] { return rig.peripheral->writes.size() - before == c.writesMade; }));
        // Lets the procedure finish entering its wait before time moves on.
        settleEvents();
        // One millisecond short of the limit nothing may happen; the next millisecond must end the
        // wait. This pins the limit itself and not just the existence of a time-out.
        clock.advance(SUOTAProcedure::kStepTimeoutMs - 1);
        EXPECT_TRUE(failed.isEmpty());
        clock.advance(1);
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed.first().at(0).toString(), "The device did not answer within 30 seconds.");
        EXPECT_EQ(rig.peripheral->writes.size() - before, c.writesMade);
    }

    // A block answered late, but in time, goes on: each wait has its own time-out.
    SuotaRig rig;
    ASSERT_TRUE(rig.ready);
    ManualClock clock;
    rig.peripheral->silent = true;
    SUOTAProcedure procedure;
    procedure.setManager(rig.manager);
    procedure.setFileUrl(QUrl::fromLocalFile(writeImage(QStringLiteral("b.bin"), patternBytes(100))));
    procedure.setParameters(spiParameters(240));
    QSignalSpy failed(&procedure, &SUOTAProcedure::failed);
    ASSERT_TRUE(procedure.start());
    settleEvents();
    // The answer comes 10 ms before the limit. The second wait then gets the full time again:
    // nearly twice the limit passes in total without a failure, and only the last 10 ms end it.
    clock.advance(SUOTAProcedure::kStepTimeoutMs - 10);
    rig.peripheral->notify(FakeSuotaPeripheral::status(), QByteArray(1, char(0x10)));
    ASSERT_TRUE(waitUntil([&] { return !rig.peripheral->chunkSizes.isEmpty(); }));
    clock.advance(SUOTAProcedure::kStepTimeoutMs - 10);
    EXPECT_TRUE(failed.isEmpty());
    clock.advance(10);
    EXPECT_EQ(failed.size(), 1);
}

TEST_F(SUOTAProcedureTest, StopTearsDownMidUpdate)
{
    SuotaRig rig;
    ASSERT_TRUE(rig.ready);
    ManualClock clock;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Compared as differences, because the centre is shared by the whole process and the rig's own
    // objects may observe it too.
    const int receiveObservers = center.observerCount(BluetoothNotification::DidReceiveValue);
    const int sendObservers = center.observerCount(BluetoothNotification::DidSendValue);
    // Held by pointer so that the test can destroy it before its end and then look for timers left
    // behind.
    auto procedure = std::make_unique<SUOTAProcedure>();
    procedure->setManager(rig.manager);
    procedure->setFileUrl(QUrl::fromLocalFile(writeImage(QStringLiteral("a.bin"), patternBytes(2000))));
    procedure->setParameters(spiParameters(240));
    ASSERT_TRUE(procedure->start());
    EXPECT_EQ(center.observerCount(BluetoothNotification::DidReceiveValue), receiveObservers + 1);
    // At 480 bytes two blocks of 240 are through and most of the 2001 are still to come, so stop()
    // meets a running update.
    ASSERT_TRUE(waitUntil([&] { return rig.peripheral->image.size() >= 480; }));
    rig.peripheral->silent = true;

    procedure->stop();
    // Both kinds of observer must be gone. One left behind would be called for later values, and
    // after the procedure is destroyed it would point to nothing.
    EXPECT_EQ(center.observerCount(BluetoothNotification::DidReceiveValue), receiveObservers);
    EXPECT_EQ(center.observerCount(BluetoothNotification::DidSendValue), sendObservers);
    EXPECT_FALSE(rig.peripheral->isNotifying(FakeSuotaPeripheral::status()));
    EXPECT_FALSE(procedure->isTimeoutPending());
    const int writes = int(rig.peripheral->writes.size());
    const QString log = procedure->log();
    // Twice the limit would fire any timer still armed; unchanged writes and log show that nothing
    // was.
    clock.advance(SUOTAProcedure::kStepTimeoutMs * 2);
    settleEvents();
    EXPECT_EQ(rig.peripheral->writes.size(), writes);
    EXPECT_EQ(procedure->log(), log);
    procedure.reset();
    EXPECT_EQ(clock.pendingTimers(), 0);
}
