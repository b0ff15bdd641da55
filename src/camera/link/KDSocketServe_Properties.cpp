// The writers of the link's sockets, send queue and command in flight. Each
// leaves the link as consistent as a reconnection would: nothing waits for a
// reply or bytes that can no longer come, and a replaced socket never reports.
#include "KDSocketServe.h"

#include "CameraCommandText.h"
#include "FileUploadStream.h"
#include "KDSocketServeDelegate.h"
#include "Logging.h"
#include "MainThread.h"

#include <QThread>

namespace {
// A socket given to the link lives where the link does, reports to it, and is
// deleted with it unless it is replaced first.
bool adoptable(KDSocketServe *serve, AsyncSocket *sock)
{
    if (!sock)
        return true;
    if (sock->thread() != serve->thread()) {
        qCWarning(lcCamera) << "a camera socket of another thread was not taken over";
        return false;
    }
    return true;
}
} // namespace

void KDSocketServe::setSocket(AsyncSocket *sock)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    // One socket cannot be both links: deleting one would delete the other.
    if (sock == m_socket || (sock && sock == m_socketData) || !adoptable(this, sock))
        return;
    dropSocket(m_socket);
    // Another connection is another stream: bytes of the old one cannot complete it.
    m_mutDataSocket.clear();
    m_scan = HVJsonPaser::ScanState();
    if (m_openDataRequest && !m_transferActive) {
        qCWarning(lcCamera).noquote() << "command" << CameraCommandText::forLog(m_openDataRequest->cmd())
                                      << "failed: the command link was replaced before its reply";
        failDataRequest(false);
    }
    if (sock) {
        sock->setParent(this);
        sock->setDelegate(this);
        sock->setReadLimit(kCommandReadLimit);
        sock->setKeepAlive(kCameraKeepAlive);
    }
    m_socket = sock;
    // The reply to the command in flight went with the old connection; the
    // next command may go on the new one.
    if (m_awaitingReply)
        setContinuance(true);
}

void KDSocketServe::setSocketData(AsyncSocket *sock)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    if (sock == m_socketData || (sock && sock == m_socket) || !adoptable(this, sock))
        return;
    dropSocket(m_socketData);
    m_earlyData.clear();
    // The rest of a transfer or an upload cannot go over another connection.
    if (m_transferActive) {
        qCWarning(lcCamera).nospace().noquote()
            << "transfer of command "
            << (m_transferObject ? CameraCommandText::forLog(m_transferObject->cmd()) : QStringLiteral("?"))
            << " broke off after " << m_mutDataDownload.size() << " of " << m_sizeAll
            << " bytes: the data link was replaced";
        failDataRequest(true);
    }
    if (m_upload) {
        qCWarning(lcFirmware) << "upload to the camera failed: the data link was replaced";
        m_upload.reset();
        m_uploadTotal = 0;
        if (m_delegate)
            m_delegate->uploadFailedWithReason(QStringLiteral("the data link was replaced"));
    }
    if (sock) {
        sock->setParent(this);
        sock->setDelegate(this);
        sock->setKeepAlive(kCameraKeepAlive);
    }
    m_socketData = sock;
}

void KDSocketServe::setQueue(const HVQueue<HVSendObjectPtr> &queue)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    m_queue = queue;
    scheduleSend();
}

void KDSocketServe::setDObject(const HVSendObjectPtr &object)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    // Shared, so the object the link read a moment ago stays alive for it; the
    // next reply is matched against the new one.
    m_dObject = object;
}
