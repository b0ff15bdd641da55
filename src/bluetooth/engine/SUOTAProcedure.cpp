/*
 * Sends an image file to a connected peripheral step by step: a step writes its data, and the
 * device's answer starts the next one. Two fields decide which answer counts. While m_step is set,
 * a write confirmation runs that step; while m_expectedValue is set, only that status moves on, to
 * m_nextStep. The manager, file and parameters must be set before start(), which registers the
 * observers that feed both paths. One timer limits the wait for an answer, and a failure clears
 * both fields so that late answers move nothing.
 */
#include "SUOTAProcedure.h"

#include "BleCharacteristic.h"
#include "BlePeripheral.h"
#include "BleService.h"
#include "BluetoothNames.h"
#include "Clock.h"
#include "Logging.h"
#include "NotificationCenter.h"
#include "SUOTAServiceManager.h"
#include "SUOTAStatusMessages.h"

#include <QFile>
#include <QFileInfo>

#include <cstdarg>
#include <cstdio>

namespace {
// The log keeps C's printf forms: "%#x" of 0 is "0", where Qt's formatter writes "0x0".
__attribute__((format(printf, 1, 2))) QString cformat(const char *format, ...)
{
    // vsnprintf cuts longer text at 159 characters, so keep these formats to short numeric lines.
    char buffer[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return QString::fromLatin1(buffer);
}
} // namespace

SUOTAProcedure::SUOTAProcedure(QObject *parent) : QObject(parent), m_timeout(new ClockTimer(this))
{
    m_timeout->setSingleShot(true);
    m_timeout->setInterval(kStepTimeoutMs);
    connect(m_timeout, &ClockTimer::timeout, this, [this] {
        fail(QStringLiteral("The device did not answer within %1 seconds.").arg(kStepTimeoutMs / 1000));
    });
}

SUOTAProcedure::~SUOTAProcedure()
{
    // The observers' lambdas hold this object's pointer, so they must be removed before it goes.
    stop();
}

quint32 SUOTAProcedure::memoryDeviceWord(const Parameters &p)
{
    // The type goes in the top byte and the low byte of the bank in the bottom one: type 0x13 with
    // bank 1 gives 0x13000001. The quint8 casts keep a negative qint8 from spreading its sign over
    // the other bytes.
    return (quint32(quint8(p.memoryType)) << 24) | quint8(p.memoryBank);
}

quint32 SUOTAProcedure::gpioMapWord(const Parameters &p)
{
    // SPI packs one pin per byte: MISO 5, MOSI 6, CS 3 and SCK 0 give 0x05060300.
    if (p.memoryType == 0x13) {
        return (quint32(quint8(p.spiMISOAddress)) << 24) | (quint32(quint8(p.spiMOSIAddress)) << 16) |
               (quint32(quint8(p.spiCSAddress)) << 8) | quint8(p.spiSCKAddress);
    }
    // I2C puts the address in the upper half: address 0x50, SCL 2 and SDA 3 give 0x00500203. For a
    // type that is neither, the word is 0 and step 2 still writes it.
    if (p.memoryType == 0x12)
        return (quint32(p.i2cAddress) << 16) | (quint32(quint8(p.i2cSCLAddress)) << 8) | quint8(p.i2cSDAAddress);
    return 0;
}

QByteArray SUOTAProcedure::littleEndian(quint32 value, int bytes)
{
    // Lowest byte first: 0x13000001 in 4 bytes becomes 01 00 00 13, and a block size of 240 in 2
    // bytes becomes F0 00.
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
    return out;
}

bool SUOTAProcedure::isTimeoutPending() const
{
    return m_timeout->isActive();
}

QString SUOTAProcedure::checkReady() const
{
    BlePeripheral *device = m_manager ? m_manager->device() : nullptr;
    if (!device)
        return QStringLiteral("No device is connected.");
    if (device->state() != BlePeripheral::Connected)
        return QStringLiteral("The device is not connected.");
    BleService *service = GenericServiceManager::findServiceFromUUIDP(SUOTAServiceUUID, device);
    if (!service)
        return QStringLiteral("The device has no SUOTA service.");
    // Looking up all five here means that a missing one is refused before anything has been
    // written to the device.
    for (const QUuid &uuid :
         {SUOTAMemoryDeviceUUID, SUOTAGpioMapUUID, SUOTAPatchLengthUUID, SUOTAPatchDataUUID, SUOTAServiceStatusUUID}) {
        if (!GenericServiceManager::findCharacteristicFromUUIDService(uuid, service))
            return QStringLiteral("The device has no SUOTA characteristic %1.")
                .arg(GenericServiceManager::CBUUIDToString(uuid));
    }
    if (m_parameters.blockSize == 0)
        return QStringLiteral("The block size must be more than 0.");
    const QFileInfo file(m_fileUrl.toLocalFile());
    if (!m_fileUrl.isLocalFile() || !file.isFile() || !file.isReadable())
        return QStringLiteral("The image file %1 cannot be read.").arg(file.fileName());
    if (file.size() == 0)
        return QStringLiteral("The image file %1 is empty.").arg(file.fileName());
    return QString();
}

bool SUOTAProcedure::start()
{
    // Ends an earlier run first, so that its observers are not registered a second time and its
    // state does not leak into this one.
    stop();
    const QString refusal = checkReady();
    if (!refusal.isEmpty()) {
        warn(refusal, std::nullopt);
        debug(refusal);
        Q_EMIT failed(refusal);
        return false;
    }
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, BluetoothNotification::DidReceiveValue,
                       [this](const Notification &n) { didUpdateValueForCharacteristic(n); });
    center.addObserver(this, BluetoothNotification::DidSendValue,
                       [this](const Notification &n) { didSendValueForCharacteristic(n); });
    center.addObserver(this, BluetoothNotification::DisconnectedFromDevice,
                       [this](const Notification &n) { didDisconnectFromDevice(n); });
    m_observing = true;
    // The status notifications must be on before step 1 writes, because step 1 moves on only
    // through a status.
    m_manager->notificationCharacteristicUUIDPOn(SUOTAServiceUUID, SUOTAServiceStatusUUID, m_manager->device(), true);
    m_running = true;
    m_transferring = true;
    m_expectedValue = 0;
    m_nextStep = 0;
    m_step = 1;
    doStep();
    return true;
}

void SUOTAProcedure::stop()
{
    m_timeout->stop();
    m_running = false;
    m_transferring = false;
    m_step = 0;
    m_expectedValue = 0;
    // Without observers there is nothing to undo, which makes a repeated stop() harmless. The log,
    // the loaded data and m_nextStep are kept.
    if (!m_observing)
        return;
    m_observing = false;
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_manager && m_manager->device())
        m_manager->notificationCharacteristicUUIDPOn(SUOTAServiceUUID, SUOTAServiceStatusUUID, m_manager->device(),
                                                     false);
}

void SUOTAProcedure::warn(const QString &message, std::optional<int> status) const
{
    const BlePeripheral *device = m_manager ? m_manager->device() : nullptr;
    // While a status is awaited m_step is 0, so the line names the step that would have followed:
    // a time-out after the write of step 1 reads "step 2".
    qCWarning(lcBluetooth).noquote().nospace()
        << "Bluetooth update of device " << (device ? device->identifier() : QStringLiteral("(none)")) << " with "
        << (m_fileUrl.isLocalFile() ? m_fileUrl.toLocalFile() : QStringLiteral("(no file)")) << " failed at step "
        << (m_step != 0 ? m_step : m_nextStep) << (status ? QStringLiteral(", status %1").arg(*status) : QString())
        << ": " << message;
}

void SUOTAProcedure::stopOutOfTurn(const QString &message, int status)
{
    const BlePeripheral *device = m_manager ? m_manager->device() : nullptr;
    qCWarning(lcBluetooth).noquote().nospace()
        << "Bluetooth update of device " << (device ? device->identifier() : QStringLiteral("(none)")) << " with "
        << (m_fileUrl.isLocalFile() ? m_fileUrl.toLocalFile() : QStringLiteral("(no file)")) << " stopped at step "
        << m_nextStep << ": the device answered status " << status << " (\"" << message
        << "\") out of turn, where status " << m_expectedValue << " was awaited";
    // The handler has already put the text in the log and the warning is written above, so both
    // are switched off here. The warning has to come first, because fail() clears m_expectedValue.
    fail(message, false, std::nullopt, false);
}

void SUOTAProcedure::fail(const QString &message, bool logIt, std::optional<int> status, bool warnIt)
{
    // The warning reads m_step, so it must be written before the fields below are cleared. The
    // observers stay registered until stop(), and failed() goes out last so that its receivers
    // find the update already ended.
    if (warnIt)
        warn(message, status);
    // Later statuses are still logged; nothing more is written.
    m_timeout->stop();
    m_running = false;
    m_transferring = false;
    m_step = 0;
    m_expectedValue = 0;
    if (logIt)
        debug(message);
    Q_EMIT failed(message);
}

void SUOTAProcedure::debug(const QString &line)
{
    m_log += QLatin1Char('\n') + line;
    Q_EMIT logAppended(line);
}

bool SUOTAProcedure::write(const QUuid &characteristic, const QByteArray &data, bool withResponse)
{
    // On false, fail() has already run and reported the reason, so callers just return without
    // reporting it again.
    BlePeripheral *device = m_manager ? m_manager->device() : nullptr;
    // A report that was on its way when the device went must not lead to a write.
    if (!device || device->state() != BlePeripheral::Connected) {
        fail(QString::fromLatin1(kDisconnectedText));
        return false;
    }
    const bool sent =
        withResponse
            ? m_manager && m_manager->writeValueCharacteristicUUIDPData(SUOTAServiceUUID, characteristic, device, data)
            : m_manager && m_manager->writeValueWithoutResponseCharacteristicUUIDPData(SUOTAServiceUUID, characteristic,
                                                                                       device, data);
    if (!sent)
        fail(QStringLiteral("The device has no SUOTA characteristic %1.")
                 .arg(GenericServiceManager::CBUUIDToString(characteristic)));
    return sent;
}

void SUOTAProcedure::await()
{
    // The update may have ended while the write was under way; a timer started then would report a
    // second failure.
    if (m_running)
        m_timeout->start();
}

void SUOTAProcedure::doStep()
{
    // The answer has come, so its time limit ends here; each step that writes starts a new one
    // through await().
    m_timeout->stop();
    debug(cformat("*** Next step: %d", m_step));
    switch (m_step) {
    case 1: {
        // With m_step at 0 the confirmation of this write is ignored, and only status 0x10 leads
        // to step 2. These fields are set before the write so that an early answer finds them
        // ready.
        m_step = 0;
        m_expectedValue = SUOTAStatusMessages::ImageStarted;
        m_nextStep = 2;
        const quint32 word = memoryDeviceWord(m_parameters);
        debug(cformat("Sending data: %#10x", word));
        if (write(SUOTAMemoryDeviceUUID, littleEndian(word, 4), true))
            await();
        break;
    }
    case 2: {
        // Here it is the other way round: m_expectedValue is 0, so a status is just logged and the
        // write's confirmation runs step 3.
        m_step = 3;
        const quint32 word = gpioMapWord(m_parameters);
        debug(cformat("Sending data: %#10x", word));
        if (write(SUOTAGpioMapUUID, littleEndian(word, 4), true))
            await();
        break;
    }
    case 3:
        // m_step is still 3 during the load, so a failure is reported under that step.
        if (!loadImage())
            break;
        m_step = 4;
        // Loading writes nothing to the device, so no answer will come to start step 4; it is
        // called directly.
        doStep();
        break;
    case 4:
        m_step = 5;
        debug(cformat("Sending data: %#6x", unsigned(m_parameters.blockSize)));
        if (write(SUOTAPatchLengthUUID, littleEndian(m_parameters.blockSize, 2), true))
            await();
        break;
    case 5:
        m_step = 0;
        m_expectedValue = SUOTAStatusMessages::CompletedOk;
        // Another full block is the default; sendBlock() changes this to 4 or 6 when it reaches
        // the end of the block.
        m_nextStep = 5;
        sendBlock();
        break;
    case 6:
        m_step = 0;
        m_expectedValue = SUOTAStatusMessages::CompletedOk;
        m_nextStep = 7;
        debug(cformat("Sending data: %#10x", kEndOfImage));
        if (write(SUOTAMemoryDeviceUUID, littleEndian(kEndOfImage, 4), true))
            await();
        break;
    case 7:
        // Nothing more is awaited from the device until the user answers.
        m_step = 0;
        // From here a disconnect no longer fails the update, although m_running stays true until
        // step 8 or a stop.
        m_transferring = false;
        Q_EMIT rebootQuestion();
        break;
    case 8:
        m_step = 0;
        m_running = false;
        Q_EMIT finished();
        break;
    default:
        break;
    }
}

bool SUOTAProcedure::loadImage()
{
    debug(QStringLiteral("Loading data from %1").arg(m_fileUrl.toString(QUrl::FullyEncoded)));
    QFile file(m_fileUrl.toLocalFile());
    // The file was checked at the start; it may have gone since.
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("The image file %1 cannot be read.").arg(QFileInfo(file).fileName()));
        return false;
    }
    m_fileData = file.readAll();
    if (m_fileData.isEmpty()) {
        fail(QStringLiteral("The image file %1 is empty.").arg(QFileInfo(file).fileName()));
        return false;
    }
    // The checksum byte must be added before the block size is limited, since it is sent as part
    // of the image. A 99-byte file becomes 100 bytes, and a block size of 240 then drops to 100.
    appendChecksum();
    debug(cformat("Size: %d", int(m_fileData.size())));
    // An earlier run may have left the chunk length lowered.
    m_chunkSize = kChunkSize;
    m_blockStartByte = 0;
    if (m_fileData.size() < m_parameters.blockSize)
        m_parameters.blockSize = quint16(m_fileData.size());
    return true;
}

void SUOTAProcedure::appendChecksum()
{
    // XOR over all the bytes: 01 02 07 gives 04. The file is read afresh for each load, so the
    // byte is added once.
    quint8 crc = 0;
    for (char byte : std::as_const(m_fileData))
        crc ^= quint8(byte);
    debug(cformat("Checksum for file: %#4x", unsigned(crc)));
    m_fileData.push_back(char(crc));
}

void SUOTAProcedure::sendBlock()
{
    // The block size never exceeds the bytes left: loadImage() limits the first block and the code
    // below the last one. Chunks therefore end exactly on the block's end. With 500 bytes and
    // blocks of 240, two blocks of twelve 20-byte chunks leave 20 bytes; the block size becomes 20
    // and step 4 announces it before the final block.
    const int length = int(m_fileData.size());
    int offset = 0;
    while (offset < m_parameters.blockSize) {
        const int blockSize = m_parameters.blockSize;
        // Once lowered for a block's tail it stays lowered: the rest of the
        // image goes out in chunks of that length.
        if (blockSize - offset < m_chunkSize)
            m_chunkSize = blockSize - offset;
        debug(cformat("Sending bytes %d to %d (%d/%d) of %d", m_blockStartByte + offset,
                      m_blockStartByte + offset + m_chunkSize, offset, blockSize, length));
        // Counts up to the end of the chunk about to be sent, so it reaches 1.0 just before the
        // last write. The percentage is cut, not rounded: 20 of 300 bytes shows 6.
        const double progress = double(m_blockStartByte + offset + m_chunkSize) / length;
        Q_EMIT progressChanged(progress, int(progress * 100));
        if (!m_transferring)
            return; // failed meanwhile (the device went)
        const QByteArray chunk = m_fileData.mid(m_blockStartByte + offset, m_chunkSize);
        offset += m_chunkSize;
        // The follow-up step is settled before the last chunk is written, so that the block's
        // status cannot meet an old m_nextStep.
        if (offset == blockSize) {
            m_blockStartByte += blockSize;
            const int rest = length - m_blockStartByte;
            if (rest == 0) {
                m_nextStep = 6;
            } else if (rest < blockSize) {
                // The shorter last block needs its length written again.
                m_parameters.blockSize = quint16(rest);
                m_nextStep = 4;
            }
        }
        if (!write(SUOTAPatchDataUUID, chunk, false))
            return;
    }
    // The device answers once for the whole block, so the time limit starts after its last chunk.
    await();
}

bool SUOTAProcedure::isOurs(const Notification &notification) const
{
    auto *characteristic = notification.objectAs<BleCharacteristic>();
    // The notification centre is shared, so reports from other peripherals have to be dropped
    // here.
    return characteristic && m_manager && m_manager->device() && characteristic->peripheral() == m_manager->device();
}

void SUOTAProcedure::didUpdateValueForCharacteristic(const Notification &notification)
{
    if (!isOurs(notification))
        return;
    auto *characteristic = notification.objectAs<BleCharacteristic>();
    if (characteristic->uuid() != SUOTAServiceStatusUUID)
        return;
    const QByteArray value = characteristic->value();
    // An empty value counts as 0 and a byte from 0x80 up turns negative; both read as "Unknown
    // error".
    const int code = value.isEmpty() ? 0 : int(qint8(value.at(0)));
    const QString message = SUOTAStatusMessages::text(code);
    debug(message);
    // Nothing is awaited, as after a failure or during steps 2 and 4: the status stays a log line.
    if (m_expectedValue == 0)
        return;
    if (code == m_expectedValue) {
        m_step = m_nextStep;
        // Must be cleared before doStep(), which may set the next awaited status.
        m_expectedValue = 0;
        doStep();
        return;
    }
    // Any other status stops the update; the "Error" alert gives that
    // status's own text, which is in the log already.
    if (SUOTAStatusMessages::isSuccess(code))
        stopOutOfTurn(message, code);
    else
        fail(message, false, code);
}

void SUOTAProcedure::didDisconnectFromDevice(const Notification &notification)
{
    BlePeripheral *device = m_manager ? m_manager->device() : nullptr;
    // m_transferring is false after a failure, which prevents a second report, and also during the
    // reboot question and the reboot itself.
    if (!m_transferring || !device || notification.objectAs<BlePeripheral>() != device)
        return;
    // Nothing sent now can arrive: fail at once rather than at the time-out.
    fail(QString::fromLatin1(kDisconnectedText));
}

void SUOTAProcedure::didSendValueForCharacteristic(const Notification &notification)
{
    if (!isOurs(notification))
        return;
    const QString error = notification.userInfo.value(BluetoothNotification::ErrorKey).toString();
    if (!error.isEmpty()) {
        if (m_running)
            fail(QStringLiteral("Writing to the device failed: %1").arg(error));
        return;
    }
    // Zero means that a status is awaited or the update has ended, so the confirmation alone moves
    // nothing.
    if (m_step != 0)
        doStep();
}

void SUOTAProcedure::reboot()
{
    // The confirmation of this write runs step 8, which reports the end. m_running must be true
    // for await() to start the timer.
    m_step = 8;
    m_running = true;
    debug(cformat("Sending data: %#10x", kReboot));
    if (write(SUOTAMemoryDeviceUUID, littleEndian(kReboot, 4), true))
        await();
}
