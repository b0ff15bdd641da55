/*
 * Plays a camera over two local TCP servers, one for JSON commands and one for raw data. Command
 * bytes gather in m_pending, takeJsonObjects() cuts them into objects, and handleCommand() answers
 * each from m_responders or with a default reply. The newest connection on each port replaces the
 * one before, and the send functions write to that socket. Receiving and timed sending depend on a
 * running event loop, since they work through signals and timers.
 */
#include "FakeCamera.h"

#include "TestEnv.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

// Tracks brace depth and whether the scan is inside a string. For x{"a":"}"}{"b" the x is skipped,
// the brace inside the string is ignored, the object ends at index 9, consumed becomes 10, and
// {"b" stays in buffer.
QList<QJsonObject> takeJsonObjects(QByteArray &buffer)
{
    QList<QJsonObject> out;
    int depth = 0;
    bool inString = false;
    bool escape = false;
    qsizetype start = -1;
    qsizetype consumed = 0;
    for (qsizetype i = 0; i < buffer.size(); ++i) {
        const char c = buffer.at(i);
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        // At depth 0 a quote or a closing brace falls through to the last branch as a stray byte,
        // so noise between objects can neither open a string nor make the depth negative.
        if (c == '"' && depth > 0) {
            inString = true;
        } else if (c == '{') {
            if (depth == 0)
                start = i;
            ++depth;
        } else if (c == '}' && depth > 0) {
            if (--depth == 0) {
                const QJsonDocument doc = QJsonDocument::fromJson(buffer.mid(start, i - start + 1));
                if (doc.isObject())
                    out.push_back(doc.object());
                // Moves on even when parsing failed, so a balanced but malformed object is dropped
                // instead of blocking those after it.
                consumed = i + 1;
            }
        } else if (depth == 0) {
            consumed = i + 1; // stray byte between objects
        }
    }
    // No scan state is kept between calls: an unfinished object stays from its opening brace and
    // is scanned again once more bytes arrive.
    buffer.remove(0, consumed);
    return out;
}

FakeCamera::FakeCamera(QObject *parent)
    : QObject(parent), m_commandServer(new QTcpServer(this)), m_dataServer(new QTcpServer(this))
{
    connect(m_commandServer, &QTcpServer::newConnection, this, &FakeCamera::onCommandConnection);
    connect(m_dataServer, &QTcpServer::newConnection, this, &FakeCamera::onDataConnection);
}

FakeCamera::~FakeCamera()
{
    if (m_command)
        m_command->abort();
    if (m_data)
        m_data->abort();
}

bool FakeCamera::start(quint16 commandPort, quint16 dataPort)
{
    return m_commandServer->listen(QHostAddress::LocalHost, commandPort) &&
           m_dataServer->listen(QHostAddress::LocalHost, dataPort);
}

quint16 FakeCamera::commandPort() const
{
    return m_commandServer->serverPort();
}

quint16 FakeCamera::dataPort() const
{
    return m_dataServer->serverPort();
}

void FakeCamera::exportEndpoints() const
{
    // Needs start() first, because serverPort() is 0 until the servers listen. The environment is
    // shared by the whole process, so the last camera exported wins.
    qputenv("ZORVIK_CAMERA_HOST", "127.0.0.1");
    qputenv("ZORVIK_COMMAND_PORT", QByteArray::number(commandPort()));
    qputenv("ZORVIK_DATA_PORT", QByteArray::number(dataPort()));
}

void FakeCamera::setResponder(int msgId, Responder responder)
{
    m_responders.insert(msgId, std::move(responder));
}

void FakeCamera::setReply(int msgId, const QJsonObject &reply)
{
    const QByteArray bytes = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    setResponder(msgId, [bytes](const QJsonObject &) { return bytes; });
}

void FakeCamera::setSilent(int msgId)
{
    // handleCommand() takes empty bytes as no reply, and having an entry at all keeps the
    // automatic reply from stepping in.
    setResponder(msgId, [](const QJsonObject &) { return QByteArray(); });
}

QList<int> FakeCamera::commandIds() const
{
    QList<int> ids;
    // Going through QVariant also accepts an id sent as a string, such as "257", which
    // QJsonValue::toInt() would turn into 0.
    for (const QJsonObject &c : m_commands)
        ids.push_back(c.value(QStringLiteral("msg_id")).toVariant().toInt());
    return ids;
}

int FakeCamera::countOf(int msgId) const
{
    return int(commandIds().count(msgId));
}

bool FakeCamera::waitForCommand(int msgId, int timeoutMs, int occurrence)
{
    // Commands already recorded count too, so to wait for a new one, pass a higher occurrence or
    // call clearRecords() first.
    return waitUntil([&] { return countOf(msgId) >= occurrence; }, timeoutMs);
}

bool FakeCamera::waitForCommandConnection(int timeoutMs)
{
    return waitUntil([&] { return hasCommandClient(); }, timeoutMs);
}

bool FakeCamera::waitForDataConnection(int timeoutMs)
{
    return waitUntil([&] { return hasDataClient(); }, timeoutMs);
}

bool FakeCamera::waitForDataBytes(qsizetype count, int timeoutMs)
{
    return waitUntil([&] { return m_dataBytes.size() >= count; }, timeoutMs);
}

void FakeCamera::clearRecords()
{
    // m_pending is left alone, so a command received by half can still be completed. The
    // connection count also carries on.
    m_commandBytes.clear();
    m_dataBytes.clear();
    m_commands.clear();
}

bool FakeCamera::hasCommandClient() const
{
    return m_command && m_command->state() == QAbstractSocket::ConnectedState;
}

bool FakeCamera::hasDataClient() const
{
    return m_data && m_data->state() == QAbstractSocket::ConnectedState;
}

void FakeCamera::onCommandConnection()
{
    while (QTcpSocket *socket = m_commandServer->nextPendingConnection()) {
        if (m_command)
            m_command->deleteLater();
        m_command = socket;
        // Half a command left from the old connection must not be joined to the first bytes of the
        // new one.
        m_pending.clear();
        ++m_commandConnections;
        connect(socket, &QTcpSocket::readyRead, this, &FakeCamera::onCommandReadyRead);
    }
}

void FakeCamera::onDataConnection()
{
    while (QTcpSocket *socket = m_dataServer->nextPendingConnection()) {
        if (m_data)
            m_data->deleteLater();
        m_data = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            const QByteArray bytes = socket->readAll();
            m_dataBytes.append(bytes);
            Q_EMIT dataReceived(bytes);
        });
    }
}

void FakeCamera::setStopped(bool stopped)
{
    m_stopped = stopped;
    // Qt does not emit readyRead again for bytes that are already waiting, so they have to be read
    // by hand here.
    if (!stopped)
        onCommandReadyRead();
}

void FakeCamera::onCommandReadyRead()
{
    if (!m_command || m_stopped)
        return;
    const QByteArray bytes = m_command->readAll();
    m_commandBytes.append(bytes);
    m_pending.append(bytes);
    for (const QJsonObject &command : takeJsonObjects(m_pending)) {
        // Recorded before the signal and the reply, so slots and responders already find the
        // command in commands().
        m_commands.push_back(command);
        Q_EMIT commandReceived(command);
        handleCommand(command);
    }
}

void FakeCamera::handleCommand(const QJsonObject &command)
{
    const int msgId = command.value(QStringLiteral("msg_id")).toVariant().toInt();
    QByteArray reply;
    const auto it = m_responders.constFind(msgId);
    if (it != m_responders.constEnd()) {
        reply = (*it)(command);
    } else if (m_autoReply) {
        QJsonObject obj{{QStringLiteral("rval"), 0}, {QStringLiteral("msg_id"), msgId}};
        // The session reply carries the token: with the initial token of 1, message 257 gets
        // {"msg_id":257,"param":1,"rval":0}.
        if (msgId == 257)
            obj.insert(QStringLiteral("param"), m_token);
        if (command.contains(QStringLiteral("type")))
            obj.insert(QStringLiteral("type"), command.value(QStringLiteral("type")));
        reply = QJsonDocument(obj).toJson(QJsonDocument::Compact);
    }
    if (!reply.isEmpty() && m_command)
        m_command->write(reply);
}

void FakeCamera::sendChunked(QTcpSocket *socket, const QByteArray &bytes, int chunkSize, int intervalMs)
{
    if (!socket)
        return;
    // Besides sending everything at once, this keeps a chunk size of 0 out of the loop below,
    // whose offset would never advance.
    if (chunkSize <= 0 || chunkSize >= bytes.size()) {
        socket->write(bytes);
        socket->flush();
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    // For 10 bytes with chunkSize 4 and intervalMs 50, chunks of 4, 4 and 2 bytes go out after 0,
    // 50 and 100 ms. The guard drops the chunks still due if the socket is deleted meanwhile.
    for (qsizetype offset = 0, n = 0; offset < bytes.size(); offset += chunkSize, ++n) {
        const QByteArray chunk = bytes.mid(offset, chunkSize);
        if (intervalMs <= 0) {
            socket->write(chunk);
            // Flushing hands each chunk to the system separately, but without a pause TCP may
            // still deliver several in one read.
            socket->flush();
        } else {
            QTimer::singleShot(int(n) * intervalMs, this, [guard, chunk] {
                if (guard) {
                    guard->write(chunk);
                    guard->flush();
                }
            });
        }
    }
}

void FakeCamera::sendCommandBytes(const QByteArray &bytes, int chunkSize, int intervalMs)
{
    sendChunked(m_command, bytes, chunkSize, intervalMs);
}

void FakeCamera::sendEvent(const QString &type, const QJsonObject &extra)
{
    // The extras are copied first, so msg_id and type replace entries of the same name in them.
    QJsonObject event = extra;
    event.insert(QStringLiteral("msg_id"), 7);
    event.insert(QStringLiteral("type"), type);
    sendCommandBytes(QJsonDocument(event).toJson(QJsonDocument::Compact));
}

void FakeCamera::sendKeepAlive()
{
    sendCommandBytes(QByteArrayLiteral("{\"msg_id\":1793}"));
}

void FakeCamera::sendDataBytes(const QByteArray &bytes, int chunkSize, int intervalMs)
{
    sendChunked(m_data, bytes, chunkSize, intervalMs);
}

namespace {
// A zero linger time makes the close send a TCP reset instead of a FIN.
void resetConnection(QTcpSocket *socket)
{
    // Must be set before abort(), which closes the descriptor.
    const linger hard{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    socket->abort();
}
} // namespace

void FakeCamera::closeCommand(bool reset)
{
    if (!m_command)
        return;
    // disconnectFromHost() first writes out pending bytes, while abort() discards them, so a reset
    // can cut off a reply just queued.
    if (reset)
        resetConnection(m_command);
    else
        m_command->disconnectFromHost();
}

void FakeCamera::closeData(bool reset)
{
    if (!m_data)
        return;
    if (reset)
        resetConnection(m_data);
    else
        m_data->disconnectFromHost();
}

void FakeCamera::stopListening()
{
    // This ends only the listening; connections already accepted stay open.
    m_commandServer->close();
    m_dataServer->close();
}
