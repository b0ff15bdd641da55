#pragma once

#include "AsyncSocket.h"
#include "Clock.h"
#include "HVJsonPaser.h"
#include "HVQueue.h"
#include "HVSendObject.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <memory>

class FileUploadStream;

class KDSocketServeDelegate;

// Notification names of the camera link.
namespace LinkNotification {
inline const QString Video = QStringLiteral("VideoNotification");
inline const QString ConnectSuccess = QStringLiteral("CONNECT_IP_SUCCESS");
inline const QString ConnectFail = QStringLiteral("CONNECT_IP_FAIL");
inline const QString DownloadConnectSuccess = QStringLiteral("DOWNLOAD_CONNECT_IP_SUCCESS");
inline const QString DownloadConnectFail = QStringLiteral("DOWNLOAD_CONNECT_IP_FAIL");
inline const QString Loading = QStringLiteral("LOADING_NOTIFICATION");
inline const QString Loaded = QStringLiteral("LOADED_NOTIFICATION");
inline const QString LoadFailed = QStringLiteral("LOAD_FAILED_NOTIFICATION");
} // namespace LinkNotification

// The one object through which the application talks to the camera: the
// command socket (JSON commands, one in flight at a time, each reply routed to
// the delegate that queued its command, camera events posted as "VideoNotification", keep-alives answered
// at once) and the data socket (thumbnail/file-part transfers, firmware upload).
//
// Lives on the main thread. The queueing operations may be called from any
// thread; they hop to the main thread.
class KDSocketServe : public QObject, private AsyncSocketDelegate
{
    Q_OBJECT
public:
    // Socket user values.
    enum SocketUserValue : long { ReconnectOnClose = 0, CutOff = 1, ClosedWithError = 2 };

    static KDSocketServe *sharedSocketServe();

    // Command socket.
    void startConnectSocket();
    void cutOffSocket();
    int SocketOpen(const QString &host, qint64 port);
    // Data socket.
    void startConnectSocketData();
    void cutOffSocketData();
    void stopUploadSocketAfterStartSocket();
    int downSocketOpen(const QString &host, qint64 port);

    // Send queue.
    void enterSocketServe(); // empty the queue, allow sending
    void exitSocketServe();  // empty the queue, stop sending
    void sendMsgOnThread(const QString &cmd);
    void sendMsgOnThreadDic(const QString &cmd, const QVariantMap &dic);
    void sendObjectToSocket(const HVSendObjectPtr &object);
    void removeQueue();
    void success(); // the next command may be written
    // Allows (true) or holds (false) the next write. The link itself moves the
    // flag through success(), enterSocketServe() and exitSocketServe(); a
    // caller that sets it by hand takes over the one-command-in-flight rule.
    void setContinuance(bool value);
    // Takes a text and a level and does nothing: the camera is never written
    // to this way (every command goes through the send queue). Returns 0.
    int socketWriteLevel(const QString &text, qint64 level);

    // Data transfer and upload.
    void downloading(const QVariantMap &reply);
    void uploadFileToCamera(const QString &filePath);

    // Accessors.
    AsyncSocket *socket() const { return m_socket; }
    AsyncSocket *socketData() const { return m_socketData; }
    // The link owns the sockets it is given and lets the ones they replace go
    // (KDSocketServe_Properties.cpp).
    void setSocket(AsyncSocket *sock);
    void setSocketData(AsyncSocket *sock);
    void setQueue(const HVQueue<HVSendObjectPtr> &queue);
    void setDObject(const HVSendObjectPtr &object);
    int tokenNumber() const { return m_tokenNumber.load(); }
    void setTokenNumber(int token) { m_tokenNumber.store(token); }
    const HVQueue<HVSendObjectPtr> &queue() const { return m_queue; }
    HVSendObjectPtr dObject() const { return m_dObject; }
    bool continuance() const { return m_continuance; }
    quint64 size() const { return m_size; }
    void setSize(quint64 size) { m_size = size; }
    double percent() const { return m_percent; }
    // The upload sets its own percentage as the bytes go out; the camera never
    // needs it set from outside (a new upload starts again at 0).
    void setPercent(double percent) { m_percent = percent; }
    KDSocketServeDelegate *delegate() const { return m_delegate; }
    void setDelegate(KDSocketServeDelegate *delegate) { m_delegate = delegate; }

    // The largest transfer the data socket accepts ("size" of a 1025/1285 reply).
    static constexpr qint64 kMaxTransferSize = 100000000;
    // Objects routed, and bytes read through, per turn of the event loop; a
    // flood waits in its bytes.
    static constexpr int kRouteBatch = 64;
    static constexpr qsizetype kRouteScanBytes = 128 * 1024;
    // Bytes the command socket takes from the network while the rest waits.
    static constexpr qint64 kCommandReadLimit = 1 << 20;
    // Reconnecting after a close waits this long, twice as long after each
    // close that brought nothing, up to kMaxReconnectDelayMs.
    static constexpr int kMinReconnectDelayMs = 250;
    static constexpr int kMaxReconnectDelayMs = 8000;
    // A camera that went out of range or off answers no more: both sockets
    // probe a quiet camera so that it shows as a socket error (and the
    // failure screen) after 15 s, while a camera that is there but slow
    // answers the probes and is waited for.
    static constexpr AsyncSocket::KeepAlive kCameraKeepAlive{5, 2, 5};
    // A camera whose program has stopped while its system still answers
    // (the probes above then go through): a command that waits for its reply
    // while the camera sends nothing at all, on either socket, for this long
    // counts as a lost camera. The slowest replies are a format of a large
    // card and the update command at the end of a firmware upload, which
    // take seconds up to about 20 s; see the README.
    static constexpr int kCameraSilenceLimitMs = 45000;
    // A camera that keeps talking (events, keep-alives) but never answers a
    // command: each awaited reply has this long from the moment its command
    // was written, and past it the command ends as a failed reply while the
    // link stays up. The slowest replies take about 20 s (see above); this is
    // three times that, and above the silence limit, so a camera that says
    // nothing at all is still taken as lost first. See the README.
    static constexpr int kReplyBoundMs = 60000;
    // The "rval" of the failed reply a screen is handed when no readable reply
    // came: its bytes are not UTF-8, it is damaged, or it did not come within
    // kReplyBoundMs; no camera code.
    static constexpr int kUnreadableReplyRval = -1001;

    // Drops both sockets and every queue, buffer and flag, as at creation (the
    // token included). For a fresh start, and for tests.
    void reset();

    // Called by a destroyed delegate so that it is never called again.
    static void forgetDelegate(KDSocketServeDelegate *delegate);

private:
    // Tests look at the bytes not yet split through it.
    friend class KDSocketServeTestPeer;

    KDSocketServe();
    ~KDSocketServe() override;

    void onSocketDidConnectToHostPort(AsyncSocket *sock, const QString &host, quint16 port) override;
    void onSocketDidReadDataWithTag(AsyncSocket *sock, const QByteArray &data, long tag) override;
    void onSocketDidWriteDataWithTag(AsyncSocket *sock, long tag) override;
    void onSocketDidWritePartialDataOfLengthTag(AsyncSocket *sock, quint64 partialLength, long tag) override;
    void onSocketWillDisconnectWithError(AsyncSocket *sock, const SocketError &error) override;
    void onSocketDidDisconnect(AsyncSocket *sock) override;

    void queueObject(const HVSendObjectPtr &object);
    void scheduleSend();
    void sendStep();
    void writeOnCommandSocket(const QByteArray &bytes);
    void readCommandBytes(const QByteArray &data);
    bool routeCommandBatch();
    void continueRouting();
    void scheduleReconnect(bool dataSocket);
    void route(const ParsedJson &object);
    void refuse(const ParsedJson &object);
    void endUnreadReply(int msgId, const char *why);
    void replyOverdue();
    void deliverSuccess(const HVSendObjectPtr &command, const QVariantMap &reply);
    KDSocketServeDelegate *answerTo(const HVSendObjectPtr &command) const;
    void failCommand(const HVSendObjectPtr &command, const QVariantMap &reply);
    void heardFromCamera();
    void cameraWentSilent();
    void readDataBytes(const QByteArray &data);
    void failDataRequest(bool allowNext);
    void dropSocket(AsyncSocket *&sock);
    bool onMainThread() const;

    AsyncSocket *m_socket = nullptr;
    AsyncSocket *m_socketData = nullptr;
    std::atomic<int> m_tokenNumber{0};
    HVQueue<HVSendObjectPtr> m_queue;
    HVSendObjectPtr m_dObject;
    bool m_continuance = false;
    bool m_sendScheduled = false;
    // The command in flight still waits for its reply (or its data), and the
    // watch on the camera's silence meanwhile.
    bool m_awaitingReply = false;
    ClockTimer m_silenceWatch;
    // The bound on the awaited reply, from the moment its command was written.
    ClockTimer m_replyBound;
    quint64 m_size = 0;
    double m_percent = 0;
    KDSocketServeDelegate *m_delegate = nullptr;

    // Command socket bytes not yet split, and where the split stopped.
    QByteArray m_mutDataSocket;
    HVJsonPaser::ScanState m_scan;
    bool m_routeScheduled = false;
    int m_reconnectDelayMs = kMinReconnectDelayMs;
    bool m_reconnectScheduled = false;
    int m_dataReconnectDelayMs = kMinReconnectDelayMs;
    bool m_dataReconnectScheduled = false;

    // The data request written and not yet finished (reply refused, transfer
    // complete or given up), so a lost connection can report it as failed.
    HVSendObjectPtr m_openDataRequest;
    // The transfer in progress.
    bool m_transferActive = false;
    QVariantMap m_dicDownload;
    qint64 m_sizeAll = 0;
    QByteArray m_mutDataDownload;
    HVSendObjectPtr m_transferObject;
    // Data-socket bytes that came after a data request was written and before
    // its reply: the start of that transfer.
    QByteArray m_earlyData;

    // The upload in progress: the file's size and the file being streamed.
    qint64 m_uploadTotal = 0;
    std::unique_ptr<FileUploadStream> m_upload;
    void feedUpload();
    void failUpload(const QString &filePath, const QString &reason);
};
