#include "CurlMulti.h"

#include "CurlTransfer.h"

#include <QSocketNotifier>
#include <climits>
#include <curl/curl.h>
#include <utility>

namespace {
void initCurlOnce()
{
    // Once per process, on the main thread, before any handle is made.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(ready)
}
} // namespace

CurlMulti::CurlMulti(QObject *parent) : QObject(parent)
{
    initCurlOnce();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    makeHandle();
}

CurlMulti::~CurlMulti()
{
    const QSet<CurlTransfer *> running = std::exchange(m_transfers, {});
    for (CurlTransfer *transfer : running) {
        curl_multi_remove_handle(m_multi, transfer->m_easy);
        transfer->detached();
    }
    dropHandle();
}

void CurlMulti::makeHandle()
{
    CURLM *multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    m_multi = multi;
}

void CurlMulti::dropHandle()
{
    m_timer.stop();
    const QList<int> sockets = m_watches.keys();
    for (int socket : sockets)
        unwatch(socket);
    if (!m_multi)
        return;
    // Closing its connections tells us nothing we still need.
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, nullptr);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, nullptr);
    curl_multi_cleanup(m_multi);
    m_multi = nullptr;
}

bool CurlMulti::add(CurlTransfer *transfer)
{
    if (m_retired || !m_multi || !transfer->m_easy)
        return false;
    m_idle.attach(transfer->m_easy);
    // curl asks for a timer of 0 here: the transfer starts on the next turn.
    if (curl_multi_add_handle(m_multi, transfer->m_easy) != CURLM_OK)
        return false;
    m_transfers.insert(transfer);
    m_checkIdle = true;
    return true;
}

void CurlMulti::remove(CurlTransfer *transfer)
{
    if (!m_transfers.remove(transfer))
        return;
    curl_multi_remove_handle(m_multi, transfer->m_easy);
    if (m_retired && m_transfers.isEmpty())
        deleteLater();
}

void CurlMulti::closeIdleConnections()
{
    if (m_transfers.isEmpty()) {
        dropHandle();
        makeHandle();
        return;
    }
    m_retired = true;
}

int CurlMulti::onSocket(void *, int socket, int what, void *self, void *)
{
    auto *multi = static_cast<CurlMulti *>(self);
    if (what == CURL_POLL_REMOVE) {
        multi->unwatch(socket);
    } else {
        multi->m_idle.inUse(socket);
        multi->watch(socket, what);
    }
    return 0;
}

int CurlMulti::onTimer(void *, long timeoutMs, void *self)
{
    // Never acts from here: curl is inside a call of ours.
    auto *multi = static_cast<CurlMulti *>(self);
    if (timeoutMs < 0)
        multi->m_timer.stop();
    else
        multi->m_timer.start(int(qMin<long>(timeoutMs, INT_MAX)));
    return 0;
}

void CurlMulti::watch(int socket, int what)
{
    Watch &watch = m_watches[socket];
    const bool reading = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool writing = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    if (reading && !watch.read) {
        watch.read = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        connect(watch.read, &QSocketNotifier::activated, this, [this, socket] { act(socket, CURL_CSELECT_IN); });
    }
    if (writing && !watch.write) {
        watch.write = new QSocketNotifier(socket, QSocketNotifier::Write, this);
        connect(watch.write, &QSocketNotifier::activated, this, [this, socket] { act(socket, CURL_CSELECT_OUT); });
    }
    // Level-triggered: a side curl does not want now (a paused transfer's
    // reading among them) is switched off, or it would wake us at every turn.
    if (watch.read)
        watch.read->setEnabled(reading);
    if (watch.write)
        watch.write->setEnabled(writing);
}

void CurlMulti::unwatch(int socket)
{
    const Watch watch = m_watches.take(socket);
    // Later: this may run inside the notifier's own signal.
    for (QSocketNotifier *notifier : {watch.read, watch.write}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->disconnect(this);
            notifier->deleteLater();
        }
    }
}

void CurlMulti::act(int socket, int events)
{
    if (!m_multi)
        return;
    // A new transfer picks its connection in this call: none that holds
    // bytes nobody asked for.
    if (std::exchange(m_checkIdle, false))
        m_idle.dropStale();
    int running = 0;
    curl_multi_socket_action(m_multi, curl_socket_t(socket), events, &running);
    collectDone();
}

void CurlMulti::collectDone()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // The message goes with the handle's removal: read it first.
        CURL *easy = message->easy_handle;
        const CURLcode result = message->data.result;
        char *owner = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
        auto *transfer = reinterpret_cast<CurlTransfer *>(owner);
        if (!transfer || !m_transfers.remove(transfer))
            continue;
        m_idle.parked(easy);
        curl_multi_remove_handle(m_multi, easy);
        transfer->done(int(result));
    }
    if (m_retired && m_transfers.isEmpty())
        deleteLater();
}
