#include "KDSocketServe.h"

#include "CameraCommandText.h"
#include "CameraMessages.h"
#include "Clock.h"
#include "Endpoints.h"
#include "FileUploadStream.h"
#include "HVResultObject.h"
#include "KDSocketServeDelegate.h"
#include "Logging.h"
#include "MainThread.h"
#include "NotificationCenter.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
std::atomic<KDSocketServe *> g_instance{nullptr};
constexpr double kNoTimeout = -1;
constexpr long kUploadTag = 100;
const QString kSendingObject = QStringLiteral("sending_object");

void post(const QString &name, const QVariant &object = QVariant())
{
    NotificationCenter::defaultCenter().postNotificationName(name, object);
}

// The byte count a data reply announces, as the camera writes it: a JSON
// integer or a text of digits. -1 for anything else (a fraction, a number too
// large to read such as 1e400, a text with more than digits), so that such a
// reply is refused rather than read as some other count.
qint64 announcedSize(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return HVJsonPaser::integerValue(value, -1);
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return -1;
        bool ok = false;
        const qint64 size = text.toLongLong(&ok);
        return ok ? size : -1;
    }
    default:
        return -1;
    }
}

// The "msg_id" of an object the reader passed over as damaged, read from its
// bytes up to the damage: a member of the object itself (not of one inside
// it) whose integer (or text of digits) ends before the damage. -1 when there
// is none: such an object is no reply to anything.
int damagedMessageId(const char *p, qsizetype n)
{
    static constexpr char kKey[] = "\"msg_id\"";
    const qsizetype keyLength = qsizetype(sizeof(kKey)) - 1;
    int found = -1;
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            const qsizetype open = i;
            for (++i; i < n && p[i] != '"'; ++i) {
                if (p[i] == '\\')
                    ++i;
            }
            if (i >= n)
                break;
            if (depth != 1 || i + 1 - open != keyLength || std::memcmp(p + open, kKey, size_t(keyLength)) != 0)
                continue;
            qsizetype v = i + 1;
            while (v < n && (p[v] == ' ' || p[v] == '\t' || p[v] == '\n' || p[v] == '\r'))
                ++v;
            if (v >= n || p[v] != ':')
                continue;
            for (++v; v < n && (p[v] == ' ' || p[v] == '\t' || p[v] == '\n' || p[v] == '\r');)
                ++v;
            const bool quoted = v < n && p[v] == '"';
            const qsizetype digits = quoted ? v + 1 : v;
            qsizetype end = digits;
            qint64 value = 0;
            while (end < n && p[end] >= '0' && p[end] <= '9' && value <= std::numeric_limits<int>::max())
                value = value * 10 + (p[end++] - '0');
            // Only a number that visibly ends before the damage counts.
            const bool closed = quoted ? end < n && p[end] == '"'
                                       : end < n && (p[end] == ',' || p[end] == '}' || p[end] == ' ' ||
                                                     p[end] == '\t' || p[end] == '\n' || p[end] == '\r');
            if (end > digits && closed && value <= std::numeric_limits<int>::max())
                found = int(value);
        }
    }
    return found;
}
} // namespace

KDSocketServe *KDSocketServe::sharedSocketServe()
{
    // Created once (thread-safe static); it lives on the main thread whoever
    // asks first, and until the process ends.
    static KDSocketServe *instance = [] {
        auto *serve = livingOnMainThread(new KDSocketServe);
        g_instance.store(serve);
        return serve;
    }();
    return instance;
}

// The timers are children, so they move to the main thread with the link
// whichever thread made it.
KDSocketServe::KDSocketServe() : m_silenceWatch(this), m_replyBound(this)
{
    m_silenceWatch.setSingleShot(true);
    m_silenceWatch.setInterval(kCameraSilenceLimitMs);
    connect(&m_silenceWatch, &ClockTimer::timeout, this, &KDSocketServe::cameraWentSilent);
    m_replyBound.setSingleShot(true);
    m_replyBound.setInterval(kReplyBoundMs);
    connect(&m_replyBound, &ClockTimer::timeout, this, &KDSocketServe::replyOverdue);
}

KDSocketServe::~KDSocketServe()
{
    g_instance.store(nullptr);
}

void KDSocketServe::forgetDelegate(KDSocketServeDelegate *delegate)
{
    KDSocketServe *serve = g_instance.load();
    if (serve && serve->m_delegate == delegate)
        serve->m_delegate = nullptr;
}

bool KDSocketServe::onMainThread() const
{
    return QThread::currentThread() == thread();
}

// ---------------------------------------------------------------- sockets

void KDSocketServe::dropSocket(AsyncSocket *&sock)
{
    if (!sock)
        return;
    AsyncSocket *old = sock;
    sock = nullptr;
    // A replaced socket must never report again: no delegate, and gone soon.
    old->setUserData(CutOff);
    old->setDelegate(nullptr);
    old->disconnect();
    old->deleteLater();
}

void KDSocketServe::startConnectSocket()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    dropSocket(m_socket);
    m_socket = new AsyncSocket(this, this);
    m_socket->setReadLimit(kCommandReadLimit);
    m_socket->setKeepAlive(kCameraKeepAlive);
    // A new connection is a new stream: bytes of the old one cannot complete it.
    m_mutDataSocket.clear();
    m_scan = HVJsonPaser::ScanState();
    SocketOpen(Endpoints::cameraHost(), Endpoints::commandPort());
    exitSocketServe();
    enterSocketServe();
}

void KDSocketServe::cutOffSocket()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    if (!m_socket)
        return;
    m_socket->setUserData(CutOff);
    m_socket->disconnect();
}

int KDSocketServe::SocketOpen(const QString &host, qint64 port)
{
    if (m_socket && m_socket->isDisconnected())
        m_socket->connectToHostOnPortWithTimeout(host, quint16(port), Endpoints::connectTimeoutSeconds());
    return 0;
}

void KDSocketServe::startConnectSocketData()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    dropSocket(m_socketData);
    m_socketData = new AsyncSocket(this, this);
    m_socketData->setKeepAlive(kCameraKeepAlive);
    m_earlyData.clear();
    downSocketOpen(Endpoints::cameraHost(), Endpoints::dataPort());
}

void KDSocketServe::cutOffSocketData()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    if (!m_socketData)
        return;
    m_socketData->setUserData(CutOff);
    m_socketData->disconnect();
}

void KDSocketServe::stopUploadSocketAfterStartSocket()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    if (!m_socketData)
        return;
    m_socketData->setUserData(ReconnectOnClose);
    m_socketData->disconnect();
}

int KDSocketServe::downSocketOpen(const QString &host, qint64 port)
{
    if (m_socketData && m_socketData->isDisconnected())
        m_socketData->connectToHostOnPortWithTimeout(host, quint16(port), Endpoints::connectTimeoutSeconds());
    return 0;
}

// ---------------------------------------------------------------- send queue

void KDSocketServe::enterSocketServe()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    m_queue.clear();
    setContinuance(true);
}

void KDSocketServe::exitSocketServe()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    m_queue.clear();
    setContinuance(false);
}

void KDSocketServe::removeQueue()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    m_queue.clear();
}

void KDSocketServe::success()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    setContinuance(true);
}

void KDSocketServe::setContinuance(bool value)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    m_continuance = value;
    if (value) {
        // Nothing is waited for any more: the reply came, or it is not needed.
        m_awaitingReply = false;
        m_silenceWatch.stop();
        m_replyBound.stop();
        scheduleSend();
    }
}

int KDSocketServe::socketWriteLevel(const QString &, qint64)
{
    return 0;
}

void KDSocketServe::sendMsgOnThread(const QString &cmd)
{
    const QVariantMap parsed = QJsonDocument::fromJson(cmd.toUtf8()).object().toVariantMap();
    QVariantMap dic;
    dic.insert(QStringLiteral("cmd"), cmd);
    dic.insert(QStringLiteral("msg_id"), HVJsonPaser::intValue(parsed.value(QStringLiteral("msg_id"))));
    HVSendObjectPtr object = HVSendObject::initWithLoadingData(dic);
    auto enqueue = [this, object] {
        if (object->msg_id() == CameraMsg::CancelTransfer) {
            // A cancel goes out without waiting for the command (or the data)
            // in flight, which it marks as cancelled.
            if (m_dObject)
                m_dObject->setStatus(QString::fromLatin1(kStatusCancel));
            success();
        }
        queueObject(object);
    };
    if (onMainThread())
        enqueue();
    else
        runOnMainThread(this, enqueue);
}

void KDSocketServe::sendMsgOnThreadDic(const QString &cmd, const QVariantMap &dic)
{
    const QVariantMap parsed = QJsonDocument::fromJson(cmd.toUtf8()).object().toVariantMap();
    auto object = std::make_shared<HVSendObject>();
    object->setCmd(cmd);
    object->setName(dic.value(QStringLiteral("name")).toString());
    object->setPath(dic.value(QStringLiteral("path")).toString());
    object->setType(dic.value(QStringLiteral("type")).toString());
    object->setMsg_id(HVJsonPaser::intValue(parsed.value(QStringLiteral("msg_id"))));
    queueObject(object);
}

void KDSocketServe::sendObjectToSocket(const HVSendObjectPtr &object)
{
    if (object)
        queueObject(object);
}

void KDSocketServe::queueObject(const HVSendObjectPtr &object)
{
    // The one door that stays open to every thread: a command built on a
    // worker is queued here; everything else runs on the main thread.
    if (!onMainThread()) {
        runOnMainThread(this, [this, object] { queueObject(object); });
        return;
    }
    // Its reply goes back to the screen in front now, whatever is in front
    // when it comes.
    object->setRequester(m_delegate);
    m_queue.enterQueue(object);
    scheduleSend();
}

void KDSocketServe::scheduleSend()
{
    // One queued step at a time; the step itself re-checks the flag and queue.
    if (m_sendScheduled || m_queue.isEmpty() || !m_continuance)
        return;
    m_sendScheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { sendStep(); }, Qt::QueuedConnection);
}

void KDSocketServe::sendStep()
{
    m_sendScheduled = false;
    if (m_queue.isEmpty() || !m_continuance)
        return;
    m_continuance = false;
    m_dObject = m_queue.exitQueue();
    if (!m_dObject) {
        setContinuance(true);
        return;
    }
    // The reply buffer is kept: it may hold the start of an event or a late
    // reply that the next read completes.
    m_dObject->setStatus(QString::fromLatin1(kStatusLoading));
    if (m_dObject->isDataRequest()) {
        m_openDataRequest = m_dObject;
        m_earlyData.clear();
    }
    m_awaitingReply = true;
    m_silenceWatch.start();
    m_replyBound.start();
    qCDebug(lcCamera).noquote() << "command" << CameraCommandText::forLog(m_dObject->cmd()) << "sent";
    writeOnCommandSocket(m_dObject->cmd().toUtf8());
}

void KDSocketServe::heardFromCamera()
{
    if (m_awaitingReply)
        m_silenceWatch.start();
}

void KDSocketServe::cameraWentSilent()
{
    if (!m_awaitingReply || !m_socket || m_socket->isDisconnected())
        return;
    const HVSendObjectPtr command = m_dObject;
    qCWarning(lcCamera).nospace().noquote()
        << "camera sent nothing for " << kCameraSilenceLimitMs / 1000 << " s while command "
        << (command ? CameraCommandText::forLog(command->cmd()) : QStringLiteral("?"))
        << " waited for its reply: the camera counts as lost";
    // Nothing queued may reach a camera that runs again later: the user
    // pressed those buttons long ago.
    m_awaitingReply = false;
    m_replyBound.stop();
    m_queue.clear();
    m_continuance = false;
    AsyncSocket *sock = m_socket;
    sock->setUserData(ClosedWithError);
    sock->disconnect();
    if (m_transferActive)
        failDataRequest(false);
    post(LinkNotification::ConnectFail);
}

void KDSocketServe::writeOnCommandSocket(const QByteArray &bytes)
{
    if (m_socket)
        m_socket->writeDataWithTimeoutTag(bytes, kNoTimeout, 0);
}

// ---------------------------------------------------------------- reports

void KDSocketServe::onSocketDidConnectToHostPort(AsyncSocket *sock, const QString &, quint16)
{
    if (sock == m_socket) {
        post(LinkNotification::ConnectSuccess);
        if (sock == m_socket)
            sock->readDataWithTimeoutTag(kNoTimeout, 0);
    } else if (sock == m_socketData) {
        post(LinkNotification::DownloadConnectSuccess);
        // Always read, so that bytes nobody asked for are dropped rather than
        // left to become the start of the next transfer.
        if (sock == m_socketData)
            sock->readDataWithTimeoutTag(kNoTimeout, 0);
    }
}

void KDSocketServe::onSocketDidReadDataWithTag(AsyncSocket *sock, const QByteArray &data, long)
{
    if ((sock == m_socket || sock == m_socketData) && !data.isEmpty())
        heardFromCamera();
    if (sock == m_socket) {
        readCommandBytes(data);
        // A backlog of objects is routed first; reading goes on when it is done.
        if (sock == m_socket && !sock->isDisconnected() && !m_routeScheduled)
            sock->readDataWithTimeoutTag(kNoTimeout, 0);
    } else if (sock == m_socketData) {
        readDataBytes(data);
        if (sock == m_socketData && !sock->isDisconnected())
            sock->readDataWithTimeoutTag(kNoTimeout, 0);
    }
}

void KDSocketServe::onSocketDidWriteDataWithTag(AsyncSocket *sock, long tag)
{
    if (sock != m_socketData || tag != kUploadTag || m_uploadTotal <= 0 || !m_upload)
        return;
    m_upload->pieceWritten();
    if (!m_upload->isComplete()) {
        feedUpload();
        onSocketDidWritePartialDataOfLengthTag(sock, 0, tag);
        return;
    }
    m_upload.reset();
    m_uploadTotal = 0;
    m_percent = 100;
    if (m_delegate)
        m_delegate->refreshUIonSocketWithPercent(sock, 100);
}

void KDSocketServe::onSocketDidWritePartialDataOfLengthTag(AsyncSocket *sock, quint64 partialLength, long tag)
{
    if (sock != m_socketData || tag != kUploadTag || m_uploadTotal <= 0 || !m_upload)
        return;
    // The socket reports the bytes written so far of the piece on the wire.
    // The share rises with each report and reaches 100 only when the last
    // piece has gone out.
    const double share = double(m_upload->sent(qint64(partialLength))) * 100.0 / double(m_uploadTotal);
    if (share >= 100.0 || share <= m_percent)
        return;
    m_percent = share;
    if (m_delegate)
        m_delegate->refreshUIonSocketWithPercent(sock, share);
}

void KDSocketServe::onSocketWillDisconnectWithError(AsyncSocket *sock, const SocketError &error)
{
    if (sock != m_socket && sock != m_socketData)
        return;
    const QByteArray unread = sock->unreadData();
    if (!unread.isEmpty()) {
        if (sock == m_socket)
            readCommandBytes(unread);
        else
            readDataBytes(unread);
    }
    // A peer that closes cleanly is connected again silently (didDisconnect);
    // a reset or another error is reported, whatever came before it.
    if (!error.isError() || (sock != m_socket && sock != m_socketData))
        return;
    const bool commandLink = sock == m_socket;
    qCWarning(lcCamera).nospace().noquote()
        << "camera " << (commandLink ? "command" : "data") << " link to " << Endpoints::cameraHost() << ':'
        << (commandLink ? Endpoints::commandPort() : Endpoints::dataPort())
        << (sock->isConnected() ? " dropped: " : " failed: ") << error.message;
    sock->setUserData(ClosedWithError);
    post(sock == m_socket ? LinkNotification::ConnectFail : LinkNotification::DownloadConnectFail);
}

void KDSocketServe::onSocketDidDisconnect(AsyncSocket *sock)
{
    if (sock == m_socket) {
        // No reply can come for a data request written on this connection. A
        // transfer already under way goes on over the data socket, which
        // reports its own loss.
        if (m_openDataRequest && !m_transferActive) {
            qCWarning(lcCamera).noquote() << "command" << CameraCommandText::forLog(m_openDataRequest->cmd())
                                          << "failed: the command link closed before its reply";
            failDataRequest(false);
        }
        if (sock == m_socket && sock->userData() == ReconnectOnClose)
            scheduleReconnect(false);
    } else if (sock == m_socketData) {
        // The rest of a transfer cannot arrive on another connection.
        if (m_transferActive) {
            qCWarning(lcCamera).nospace().noquote()
                << "transfer of command "
                << (m_transferObject ? CameraCommandText::forLog(m_transferObject->cmd()) : QStringLiteral("?"))
                << " broke off after " << m_mutDataDownload.size() << " of " << m_sizeAll
                << " bytes: the data link closed";
            failDataRequest(true);
        }
        if (sock == m_socketData && sock->userData() == ReconnectOnClose)
            scheduleReconnect(true);
    }
}

// ---------------------------------------------------------------- replies

void KDSocketServe::scheduleReconnect(bool dataSocket)
{
    // Never faster than a short back-off: a camera that closes every connection
    // at once must not be asked again thousands of times a second.
    bool &scheduled = dataSocket ? m_dataReconnectScheduled : m_reconnectScheduled;
    int &nextDelay = dataSocket ? m_dataReconnectDelayMs : m_reconnectDelayMs;
    if (scheduled)
        return;
    scheduled = true;
    const int delay = nextDelay;
    nextDelay = qMin(kMaxReconnectDelayMs, nextDelay * 2);
    QPointer<AsyncSocket> closed(dataSocket ? m_socketData : m_socket);
    Clock::singleShot(delay, this, [this, closed, dataSocket] {
        (dataSocket ? m_dataReconnectScheduled : m_reconnectScheduled) = false;
        AsyncSocket *current = dataSocket ? m_socketData : m_socket;
        // Someone connected or cut the link meanwhile.
        if (!closed || closed != current || !current->isDisconnected() || current->userData() != ReconnectOnClose)
            return;
        if (dataSocket)
            startConnectSocketData();
        else
            startConnectSocket();
    });
}

void KDSocketServe::readCommandBytes(const QByteArray &data)
{
    m_mutDataSocket.append(data);
    if (!m_routeScheduled)
        routeCommandBatch();
}

bool KDSocketServe::routeCommandBatch()
{
    const HVJsonPaser::SplitResult result =
        HVJsonPaser::split(m_mutDataSocket, &m_scan, HVJsonPaser::kMaxObjectSize, kRouteBatch, kRouteScanBytes);
    // Damaged objects are read for their "msg_id" while their bytes are here.
    QList<std::pair<qsizetype, int>> damaged;
    for (const HVJsonPaser::SplitResult::Damaged &d : result.damaged)
        damaged.append({d.before, damagedMessageId(m_mutDataSocket.constData() + d.start, d.length)});
    if (result.consumed >= m_mutDataSocket.size())
        m_mutDataSocket.clear();
    else if (result.consumed > 0)
        m_mutDataSocket.remove(0, result.consumed);
    AsyncSocket *origin = m_socket;
    if (!result.objects.isEmpty())
        m_reconnectDelayMs = kMinReconnectDelayMs; // the camera talks: the link is good
    // In arrival order, the refused objects among the others.
    qsizetype refused = 0;
    qsizetype broken = 0;
    for (qsizetype k = 0; k <= result.objects.size(); ++k) {
        while (refused < result.refused.size() && result.refused.at(refused).before == k) {
            if (m_socket != origin)
                return false;
            refuse(result.refused.at(refused++).object);
        }
        while (broken < damaged.size() && damaged.at(broken).first == k) {
            if (m_socket != origin)
                return false;
            endUnreadReply(damaged.at(broken++).second, "is damaged (not JSON)");
        }
        // A delegate may reconnect while we route; the rest belongs to the old link.
        if (k == result.objects.size() || m_socket != origin)
            break;
        route(result.objects.at(k));
    }
    if (!result.more || m_socket != origin)
        return false;
    // More objects wait: route them on the next turn, so a flood neither holds
    // the main thread nor turns all at once into maps.
    m_routeScheduled = true;
    QPointer<AsyncSocket> guard(origin);
    QMetaObject::invokeMethod(
        this,
        [this, guard] {
            m_routeScheduled = false;
            if (guard && guard == m_socket)
                continueRouting();
        },
        Qt::QueuedConnection);
    return true;
}

void KDSocketServe::continueRouting()
{
    if (routeCommandBatch())
        return;
    // Reading again may deliver bytes at once: that batch gets its own turn.
    QPointer<AsyncSocket> guard(m_socket);
    QMetaObject::invokeMethod(
        this,
        [guard] {
            if (guard && !guard->isDisconnected())
                guard->readDataWithTimeoutTag(kNoTimeout, 0);
        },
        Qt::QueuedConnection);
}

void KDSocketServe::route(const ParsedJson &object)
{
    // Routed from the parsed object; only what is handed on becomes a map.
    const QVariant msgIdValue = object.value(u"msg_id");
    if (!HVJsonPaser::hasInteger(msgIdValue))
        return;
    const int msgId = HVJsonPaser::intValue(msgIdValue);
    if (msgId == CameraMsg::KeepAlive) {
        // Keep-alive: answered at once, outside the queue.
        writeOnCommandSocket(CameraCommandText::keepAliveReply(tokenNumber()).toUtf8());
        return;
    }
    if (msgId == CameraMsg::Event) {
        post(LinkNotification::Video, QVariant(HVJsonPaser::replyMap(object)));
        return;
    }
    HVSendObjectPtr command = m_dObject;
    if (!m_awaitingReply || !command || command->msg_id() != msgId)
        return; // a late reply, or one to a command that was dropped or has ended
    m_replyBound.stop();
    const int rval = HVJsonPaser::intValue(object.value(u"rval"), 0);
    qCDebug(lcCamera).noquote() << "command" << CameraCommandText::forLog(command->cmd()) << "answered, rval" << rval;
    if (rval < 0) {
        qCWarning(lcCamera).noquote() << "command" << CameraCommandText::forLog(command->cmd())
                                      << "failed: the camera answered rval" << rval;
        failCommand(command, HVJsonPaser::replyMap(object));
        return;
    }
    if (command->isDataRequest()) {
        // The delegate is not called; the next command waits for the data.
        downloading(HVJsonPaser::replyMap(object));
        return;
    }
    if (command->msg_id() == CameraMsg::StartSession)
        setTokenNumber(HVJsonPaser::intValue(object.value(u"param")));
    QVariantMap reply = HVJsonPaser::replyMap(object);
    reply.insert(kSendingObject, QVariant::fromValue(command));
    success();
    deliverSuccess(command, reply);
}

void KDSocketServe::deliverSuccess(const HVSendObjectPtr &command, const QVariantMap &reply)
{
    // Only the screen that asked: one that came after it would take the reply
    // for its own command's. A reply whose screen is gone is dropped; its
    // command has ended all the same.
    if (KDSocketServeDelegate *requester = answerTo(command))
        requester->socketServeSuccess(this, reply);
}

KDSocketServeDelegate *KDSocketServe::answerTo(const HVSendObjectPtr &command) const
{
    return command->hasRequester() ? command->requester() : m_delegate;
}

void KDSocketServe::failCommand(const HVSendObjectPtr &command, const QVariantMap &reply)
{
    if (command == m_openDataRequest) {
        m_openDataRequest.reset();
        m_earlyData.clear();
    }
    success();
    if (KDSocketServeDelegate *requester = answerTo(command))
        requester->socketServeFail(this, reply);
    if (command->isDataRequest())
        post(LinkNotification::LoadFailed);
}

void KDSocketServe::refuse(const ParsedJson &object)
{
    const QVariant msgIdValue = object.value(u"msg_id");
    const int msgId = HVJsonPaser::hasInteger(msgIdValue) ? HVJsonPaser::intValue(msgIdValue, -1) : -1;
    // The camera's card may hold a name in another encoding: the listing (or
    // the settings) is read without that entry, so the others stay in reach.
    QStringList leftOut;
    const ParsedJson readable = HVJsonPaser::withoutEntriesThatAreNotUtf8(object, &leftOut);
    if (readable.isValid()) {
        const HVSendObjectPtr command = m_dObject;
        const bool awaited = m_awaitingReply && command && command->msg_id() == msgId;
        constexpr qsizetype kNamed = 10;
        qCWarning(lcCamera).nospace().noquote()
            << (awaited ? QStringLiteral("the camera's reply to command ") + CameraCommandText::forLog(command->cmd())
                        : QStringLiteral("camera message ") + msgIdValue.toString())
            << " held " << leftOut.size() << (leftOut.size() == 1 ? " entry that is" : " entries that are")
            << " not UTF-8 (a name in another encoding?), left out: "
            << leftOut.mid(0, kNamed).join(QStringLiteral(", "))
            << (leftOut.size() > kNamed ? QStringLiteral(" and %1 more").arg(leftOut.size() - kNamed) : QString());
        route(readable);
        return;
    }
    // Any other reply that carries such bytes is not read, but the command
    // that waits for it must end.
    endUnreadReply(msgId, "is not UTF-8 (a name in another encoding?)");
}

// A reply that came but cannot be read ends the command that waits for it at
// once, as a failed reply, and the next command goes.
void KDSocketServe::endUnreadReply(int msgId, const char *why)
{
    const HVSendObjectPtr command = m_dObject;
    if (msgId < 0 || !m_awaitingReply || !command || command->msg_id() != msgId || msgId == CameraMsg::Event ||
        msgId == CameraMsg::KeepAlive) {
        qCDebug(lcCamera).noquote() << "dropped a camera message that" << why << "message id" << msgId;
        return;
    }
    qCWarning(lcCamera).nospace().noquote()
        << "the camera's reply to command " << CameraCommandText::forLog(command->cmd()) << ' ' << why
        << " and was refused: the command failed";
    failCommand(command,
                QVariantMap{{QStringLiteral("msg_id"), msgId}, {QStringLiteral("rval"), kUnreadableReplyRval}});
}

// The camera talks but has not answered: the command ends as a failed reply,
// the queue goes on and the link stays up.
void KDSocketServe::replyOverdue()
{
    const HVSendObjectPtr command = m_dObject;
    if (!m_awaitingReply || !command || m_transferActive)
        return;
    qCWarning(lcCamera).nospace().noquote()
        << "command " << CameraCommandText::forLog(command->cmd()) << " failed: no reply within "
        << kReplyBoundMs / 1000 << " s while the camera still talked";
    failCommand(command, QVariantMap{{QStringLiteral("msg_id"), command->msg_id()},
                                     {QStringLiteral("rval"), kUnreadableReplyRval}});
}

// ---------------------------------------------------------------- data socket

void KDSocketServe::downloading(const QVariantMap &reply)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    m_dicDownload = reply;
    m_transferObject = m_dObject;
    const qint64 size = announcedSize(reply.value(QStringLiteral("size")));
    if (size < 0 || size > kMaxTransferSize) {
        // No sane byte count: refuse rather than wait for (or allocate) it.
        qCWarning(lcCamera).noquote() << "command"
                                      << CameraCommandText::forLog(m_dObject ? m_dObject->cmd() : QString())
                                      << "refused: the camera announced"
                                      << reply.value(QStringLiteral("size")).toString() << "bytes, limit"
                                      << kMaxTransferSize;
        m_transferActive = false;
        failDataRequest(true);
        return;
    }
    m_sizeAll = size;
    if (m_transferObject)
        m_transferObject->setAllSize(size);
    m_mutDataDownload = QByteArray();
    m_mutDataDownload.reserve(int(qMin<qint64>(size, 1 << 20)));
    const QByteArray early = std::exchange(m_earlyData, QByteArray());
    if (size == 0) {
        m_transferActive = false;
        m_openDataRequest.reset();
        const HVResultObject result(QByteArray(), m_mutDataDownload, m_transferObject);
        post(LinkNotification::Loaded, QVariant::fromValue(result));
        success();
        return;
    }
    if (!m_socketData || m_socketData->isDisconnected()) {
        qCWarning(lcCamera).noquote() << "command"
                                      << CameraCommandText::forLog(m_dObject ? m_dObject->cmd() : QString())
                                      << "failed: the data link is not connected";
        failDataRequest(true);
        return;
    }
    m_transferActive = true;
    // Bytes that came before the reply start the transfer.
    if (!early.isEmpty())
        readDataBytes(early);
}

void KDSocketServe::readDataBytes(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    if (!m_transferActive) {
        // Kept only while a data request waits for its reply (its bytes may come
        // first); otherwise nobody asked for them and they are dropped.
        if (m_openDataRequest && m_earlyData.size() + data.size() <= kMaxTransferSize)
            m_earlyData.append(data);
        return;
    }
    const qint64 remaining = m_sizeAll - m_mutDataDownload.size();
    const QByteArray chunk = data.size() > remaining ? data.left(remaining) : data;
    m_mutDataDownload.append(chunk);
    if (m_mutDataDownload.size() >= m_sizeAll) {
        m_transferActive = false;
        m_dataReconnectDelayMs = kMinReconnectDelayMs; // the data link is good
        m_openDataRequest.reset();
        {
            const HVResultObject result(chunk, m_mutDataDownload, m_transferObject);
            post(LinkNotification::Loaded, QVariant::fromValue(result));
        }
        success();
        return;
    }
    {
        const HVResultObject result(chunk, m_mutDataDownload, m_transferObject);
        post(LinkNotification::Loading, QVariant::fromValue(result));
    }
}

void KDSocketServe::failDataRequest(bool allowNext)
{
    m_transferActive = false;
    m_openDataRequest.reset();
    m_earlyData.clear();
    if (allowNext)
        success();
    post(LinkNotification::LoadFailed);
}

void KDSocketServe::uploadFileToCamera(const QString &filePath)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    // Streamed in pieces: a firmware image never sits in memory whole.
    auto upload = std::make_unique<FileUploadStream>();
    if (!upload->open(filePath)) {
        failUpload(filePath, QStringLiteral("cannot read it: ") + upload->errorString());
        return;
    }
    if (!m_socketData) {
        failUpload(filePath, QStringLiteral("no data link"));
        return;
    }
    m_percent = 0;
    m_uploadTotal = upload->total();
    m_upload = std::move(upload);
    feedUpload();
}

void KDSocketServe::feedUpload()
{
    while (m_upload && m_socketData && m_upload->piecesInFlight() < FileUploadStream::kPiecesAhead) {
        const QByteArray piece = m_upload->nextPiece();
        if (piece.isEmpty()) {
            if (m_upload->failed()) {
                failUpload(m_upload->fileName(), QStringLiteral("stopped after %1 of %2 bytes, the file can no "
                                                                "longer be read: %3")
                                                     .arg(m_upload->sent())
                                                     .arg(m_upload->total())
                                                     .arg(m_upload->errorString()));
            }
            return;
        }
        m_socketData->writeDataWithTimeoutTag(piece, kNoTimeout, kUploadTag);
    }
}

// The camera waits for the rest of a file that will not come: the data
// connection is closed, which ends the transfer on its side (and connected
// again, for the thumbnails), and the screen is told.
void KDSocketServe::failUpload(const QString &filePath, const QString &reason)
{
    qCWarning(lcFirmware).noquote() << "upload of" << filePath << "to the camera failed:" << reason;
    const bool wasSending = m_upload != nullptr;
    m_upload.reset();
    m_uploadTotal = 0;
    if (wasSending)
        stopUploadSocketAfterStartSocket();
    if (m_delegate)
        m_delegate->uploadFailedWithReason(reason);
}

// ---------------------------------------------------------------- reset

void KDSocketServe::reset()
{
    ZORVIK_ASSERT_MAIN_THREAD();
    dropSocket(m_socket);
    dropSocket(m_socketData);
    m_tokenNumber.store(0);
    m_queue.clear();
    m_dObject.reset();
    m_continuance = false;
    m_awaitingReply = false;
    m_silenceWatch.stop();
    m_replyBound.stop();
    m_size = 0;
    m_percent = 0;
    m_delegate = nullptr;
    m_mutDataSocket.clear();
    m_scan = HVJsonPaser::ScanState();
    m_routeScheduled = false;
    m_reconnectDelayMs = kMinReconnectDelayMs;
    m_reconnectScheduled = false;
    m_dataReconnectDelayMs = kMinReconnectDelayMs;
    m_dataReconnectScheduled = false;
    m_earlyData.clear();
    m_openDataRequest.reset();
    m_transferActive = false;
    m_dicDownload.clear();
    m_sizeAll = 0;
    m_mutDataDownload.clear();
    m_transferObject.reset();
    m_uploadTotal = 0;
    m_upload.reset();
}
