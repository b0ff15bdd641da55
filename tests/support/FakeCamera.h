#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QTcpServer;
class QTcpSocket;

// A camera on 127.0.0.1 with a command port and a data port on free ports. It
// records every byte it receives, answers commands from a script (by default
// {"rval":0,"msg_id":N}, and a token for message 257), and sends events,
// keep-alives and data in chosen chunks at chosen times.
class FakeCamera : public QObject
{
    Q_OBJECT
public:
    // Returns the reply bytes for a command; empty bytes means no reply.
    using Responder = std::function<QByteArray(const QJsonObject &command)>;

    explicit FakeCamera(QObject *parent = nullptr);
    ~FakeCamera() override;

    // Listens on 127.0.0.1; port 0 picks a free port.
    bool start(quint16 commandPort = 0, quint16 dataPort = 0);
    quint16 commandPort() const;
    quint16 dataPort() const;
    // Points the application's endpoint settings (environment) at this camera.
    void exportEndpoints() const;

    // Replies: a responder per msg_id; autoReply answers the others with rval 0.
    void setResponder(int msgId, Responder responder);
    void setReply(int msgId, const QJsonObject &reply);
    void setSilent(int msgId); // never answer this msg_id
    void setAutoReply(bool on) { m_autoReply = on; }
    int token() const { return m_token; }

    // What arrived.
    QByteArray commandBytes() const { return m_commandBytes; }
    QByteArray dataBytes() const { return m_dataBytes; }
    QList<QJsonObject> commands() const { return m_commands; }
    QList<int> commandIds() const;
    int countOf(int msgId) const;
    bool waitForCommand(int msgId, int timeoutMs = 5000, int occurrence = 1);
    bool waitForCommandConnection(int timeoutMs = 5000);
    bool waitForDataConnection(int timeoutMs = 5000);
    bool waitForDataBytes(qsizetype count, int timeoutMs = 5000);
    void clearRecords();
    int commandConnectionCount() const { return m_commandConnections; }
    bool hasCommandClient() const;
    bool hasDataClient() const;

    // Sends on the command socket, split into chunks of chunkSize bytes (all at
    // once when 0), one chunk every intervalMs milliseconds.
    void sendCommandBytes(const QByteArray &bytes, int chunkSize = 0, int intervalMs = 0);
    void sendEvent(const QString &type, const QJsonObject &extra = QJsonObject());
    void sendKeepAlive();
    void sendDataBytes(const QByteArray &bytes, int chunkSize = 0, int intervalMs = 0);

    // A camera whose program has stopped (kill -STOP) while its system still
    // takes the bytes sent to it: nothing is read or answered while stopped;
    // running again, it reads what came meanwhile, in order, even when the
    // connection has closed since.
    void setStopped(bool stopped);
    bool isStopped() const { return m_stopped; }

    // Closes the client connection cleanly, or with a reset.
    void closeCommand(bool reset = false);
    void closeData(bool reset = false);
    // Stops listening (new connections are refused).
    void stopListening();

Q_SIGNALS:
    void commandReceived(const QJsonObject &command);
    // Bytes that arrived on the data port (an upload), as they come.
    void dataReceived(const QByteArray &bytes);

private:
    void onCommandConnection();
    void onDataConnection();
    void onCommandReadyRead();
    void handleCommand(const QJsonObject &command);
    void sendChunked(QTcpSocket *socket, const QByteArray &bytes, int chunkSize, int intervalMs);

    QTcpServer *m_commandServer;
    QTcpServer *m_dataServer;
    QPointer<QTcpSocket> m_command;
    QPointer<QTcpSocket> m_data;
    QByteArray m_commandBytes;
    QByteArray m_pending;
    QByteArray m_dataBytes;
    QList<QJsonObject> m_commands;
    QHash<int, Responder> m_responders;
    bool m_autoReply = true;
    bool m_stopped = false;
    int m_token = 1;
    int m_commandConnections = 0;
};

// Splits a byte stream into complete top-level JSON objects (braces counted
// outside strings); the rest stays in buffer.
QList<QJsonObject> takeJsonObjects(QByteArray &buffer);
