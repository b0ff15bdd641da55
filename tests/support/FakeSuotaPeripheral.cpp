/*
 * Plays the device side of a SUOTA update on top of the fake BLE peripheral. Each write is
 * dispatched on its characteristic: memory-device words steer the update, a patch length sets the
 * block size, and patch data gathers in m_block until it holds exactly that many bytes, when it
 * moves to image and a status goes out. The end word then checks the XOR of image. A length
 * therefore has to be written before data, and an incomplete block never reaches image.
 */
#include "FakeSuotaPeripheral.h"

#include "BleCharacteristic.h"
#include "BleUuid.h"

namespace {
// Reads up to four bytes as a little-endian number: missing bytes count as 0, bytes past the
// fourth are ignored. The bytes 00 00 00 FD give 0xFD000000. Going through quint8 keeps a byte of
// 0x80 or more from being sign-extended over the higher bits.
quint32 wordOf(const QByteArray &data)
{
    quint32 word = 0;
    for (int i = 0; i < data.size() && i < 4; ++i)
        word |= quint32(quint8(data.at(i))) << (8 * i);
    return word;
}
} // namespace

QUuid FakeSuotaPeripheral::service()
{
    return QUuid(QStringLiteral("0000FEF5-0000-1000-8000-00805F9B34FB"));
}
QUuid FakeSuotaPeripheral::memoryDevice()
{
    return QUuid(QStringLiteral("8082caa8-41a6-4021-91c6-56f9b954cc34"));
}
QUuid FakeSuotaPeripheral::gpioMap()
{
    return QUuid(QStringLiteral("724249f0-5ec3-4b5f-8804-42345af08651"));
}
QUuid FakeSuotaPeripheral::patchLength()
{
    return QUuid(QStringLiteral("9d84b9a3-000c-49d8-9183-855b673fda31"));
}
QUuid FakeSuotaPeripheral::patchData()
{
    return QUuid(QStringLiteral("457871e8-d516-4ca1-9116-57d0b17b9cb2"));
}
QUuid FakeSuotaPeripheral::status()
{
    return QUuid(QStringLiteral("5f78df94-798c-46f5-990a-b3eb6a065c88"));
}

FakeSuotaPeripheral::FakeSuotaPeripheral(const QString &identifier, const QString &name, QObject *parent,
                                         const QUuid &omit)
    : FakeBlePeripheral(identifier, name, parent)
{
    using C = BleCharacteristic;
    QList<CharacteristicDef> suota{{memoryDevice(), C::Read | C::Write, {}},
                                   {gpioMap(), C::Read | C::Write, {}},
                                   {patchLength(), C::Read | C::Write, {}},
                                   {patchData(), C::Read | C::WriteWithoutResponse, {}},
                                   {status(), C::Read | C::Notify, {}}};
    // A null omit matches none of the five, so the list stays whole.
    suota.removeIf([&](const CharacteristicDef &c) { return c.uuid == omit; });
    // Device Information first, as devices usually list it.
    addService(BleUuid::fromShort(0x180A), {{BleUuid::fromShort(0x2A29), C::Read, "Zorvik Labs"},
                                            {BleUuid::fromShort(0x2A24), C::Read, "ZV-BLE-1"},
                                            {BleUuid::fromShort(0x2A26), C::Read, "fw 6.0.14"},
                                            {BleUuid::fromShort(0x2A28), C::Read, "sw 1.2"}});
    addService(service(), suota);
}

void FakeSuotaPeripheral::sendStatus(int code)
{
    if (!silent)
        notify(status(), QByteArray(1, char(code)));
}

void FakeSuotaPeripheral::handleWrite(const Write &write)
{
    if (write.characteristic == memoryDevice()) {
        const quint32 word = wordOf(write.data);
        if (word == 0xFE000000) {
            endReceived = true;
            // Only complete blocks count here; an image without any bytes also gives 0 and so
            // status 2.
            char crc = 0;
            for (char byte : std::as_const(image))
                crc ^= byte;
            // The image carries its own XOR byte: all bytes together give 0.
            sendStatus(crc == 0 ? 2 : 4);
        } else if (word == 0xFD000000) {
            rebooted = true;
        } else {
            memoryDeviceWords.push_back(word);
            sendStatus(answerToMemoryDevice);
        }
    } else if (write.characteristic == gpioMap()) {
        gpioMaps.push_back(wordOf(write.data));
    } else if (write.characteristic == patchLength()) {
        // Two bytes are read, so a length is at most 65535: F0 00 gives 240. A new length drops
        // the bytes of an unfinished block.
        m_patchLength = int(wordOf(write.data.left(2)));
        patchLengths.push_back(m_patchLength);
        m_block.clear();
    } else if (write.characteristic == patchData()) {
        chunkSizes.push_back(int(write.data.size()));
        m_block += write.data;
        // With a length of 240 and chunks of 20 bytes, the twelfth chunk completes the block.
        if (m_block.size() == m_patchLength) {
            image += m_block;
            m_block.clear();
            sendStatus(2);
        } else if (m_block.size() > m_patchLength) {
            // A block that overshoots its length is dropped whole, and image stays as it was.
            m_block.clear();
            sendStatus(5);
        }
    }
}
