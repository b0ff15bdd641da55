#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QUuid>
#include <memory>
#include <optional>

class ClockTimer;
class SUOTAServiceManager;
struct Notification;

// The SUOTA update as a step machine without widgets. Eight steps, driven by
// write confirmations and status notifications of the peripheral:
//   1 memory-device word (awaits status 0x10) -> 2 GPIO map (confirmation) ->
//   3 load the image and its XOR byte -> 4 patch length (confirmation) ->
//   5 one block in 20-byte chunks without response (awaits status 2; again 5,
//   or 4 for a shorter last block, or 6) -> 6 end of image (awaits status 2) ->
//   7 the reboot question -> (reboot word, confirmation) 8 done.
// The update screen shows what it reports: log lines, progress, the question,
// the end, and failures (the "Error" alert's message).
class SUOTAProcedure : public QObject
{
    Q_OBJECT
public:
    static constexpr int kChunkSize = 20;
    // Longest wait for a status or a confirmation before the update is given up.
    static constexpr int kStepTimeoutMs = 30000;
    static constexpr quint32 kEndOfImage = 0xFE000000;
    static constexpr quint32 kReboot = 0xFD000000;
    static constexpr const char *kDisconnectedText = "The device disconnected.";

    struct Parameters
    {
        qint8 memoryType = 0; // 0x12 I2C, 0x13 SPI
        qint32 memoryBank = 0;
        qint32 i2cAddress = 0;
        qint8 i2cSDAAddress = 0;
        qint8 i2cSCLAddress = 0;
        qint8 spiMOSIAddress = 0;
        qint8 spiMISOAddress = 0;
        qint8 spiCSAddress = 0;
        qint8 spiSCKAddress = 0;
        quint16 blockSize = 0;
    };

    explicit SUOTAProcedure(QObject *parent = nullptr);
    ~SUOTAProcedure() override;

    void setManager(const std::shared_ptr<SUOTAServiceManager> &manager) { m_manager = manager; }
    void setFileUrl(const QUrl &url) { m_fileUrl = url; }
    void setParameters(const Parameters &parameters) { m_parameters = parameters; }
    Parameters parameters() const { return m_parameters; }

    // Why the update cannot start (no connected device, a missing SUOTA
    // characteristic, an unreadable or empty file, block size 0), or empty.
    QString checkReady() const;
    // Starts from step 1: observes the peripheral's reports, switches the
    // status notifications on. A refusal is logged and reported as failed().
    bool start();
    // Leaves the update where it is: stops observing, the time-out, and the
    // status notifications.
    void stop();
    // The answer "Yes, reboot" to the question of step 7.
    void reboot();

    void doStep();
    void didUpdateValueForCharacteristic(const Notification &notification);
    void didSendValueForCharacteristic(const Notification &notification);
    void didDisconnectFromDevice(const Notification &notification);

    static quint32 memoryDeviceWord(const Parameters &parameters);
    static quint32 gpioMapWord(const Parameters &parameters);
    static QByteArray littleEndian(quint32 value, int bytes);

    int step() const { return m_step; }
    int nextStep() const { return m_nextStep; }
    int expectedValue() const { return m_expectedValue; }
    int chunkSize() const { return m_chunkSize; }
    int blockStartByte() const { return m_blockStartByte; }
    quint16 blockSize() const { return m_parameters.blockSize; }
    QByteArray fileData() const { return m_fileData; }
    bool isRunning() const { return m_running; }
    bool isTimeoutPending() const;
    // The log as the screen shows it: each line after a line break.
    QString log() const { return m_log; }

Q_SIGNALS:
    void logAppended(const QString &line);
    void progressChanged(double progress, int percent);
    void rebootQuestion();
    void finished();
    void failed(const QString &message);

private:
    void debug(const QString &line);
    void appendChecksum();
    bool loadImage();
    void sendBlock();
    bool write(const QUuid &characteristic, const QByteArray &data, bool withResponse);
    void await();
    // Ends the update and leaves a warning with the step, the file and the
    // device's status code when one came.
    void fail(const QString &message, bool logIt = true, std::optional<int> status = std::nullopt, bool warnIt = true);
    void warn(const QString &message, std::optional<int> status) const;
    // A success status where another was awaited: the update stops all the
    // same, and the line says so instead of calling the device's success a failure.
    void stopOutOfTurn(const QString &message, int status);
    bool isOurs(const Notification &notification) const;

    std::shared_ptr<SUOTAServiceManager> m_manager;
    QUrl m_fileUrl;
    Parameters m_parameters;
    int m_step = 0;
    int m_nextStep = 0;
    int m_expectedValue = 0;
    int m_chunkSize = kChunkSize;
    int m_blockStartByte = 0;
    QByteArray m_fileData;
    QString m_log;
    ClockTimer *m_timeout;
    bool m_running = false;
    // From the start until the image is written and ended: a disconnect in
    // this time fails the update.
    bool m_transferring = false;
    bool m_observing = false;
};
