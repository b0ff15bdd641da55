#pragma once

#include "IdleConnections.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

class CurlTransfer;
class QSocketNotifier;

// libcurl's multi interface driven from Qt's event loop on the thread that
// made it (the main thread): curl tells which sockets to watch and when to
// wake it, QSocketNotifiers and a timer tell curl when that happens, and every
// transfer added here runs in those turns. No thread of its own: a peer that
// misbehaves costs a turn's work and then fails, it cannot leave a thread
// spinning or wedge the transfers behind it.
//
// curl's HTTP/1 parser, chunked decoding among it, is fuzzed continuously and
// ends a malformed reply with an error; Qt 6.4's own chunk parser wedges its
// network thread on some (a chunk size of "-1", a size line that never ends).
//
// The multi handle keeps idle connections for the next request to the same
// host; closeIdleConnections() drops them, and one that received bytes while
// idle is never reused (IdleConnections).
class CurlMulti : public QObject
{
    Q_OBJECT
public:
    explicit CurlMulti(QObject *parent = nullptr);
    // Transfers still running fail as aborted.
    ~CurlMulti() override;

    // The transfer runs from the next turn of the event loop on.
    bool add(CurlTransfer *transfer);
    // Stops the transfer at once; it reports nothing more.
    void remove(CurlTransfer *transfer);
    int transferCount() const { return int(m_transfers.size()); }

    // Drops the connections kept alive for later requests. With transfers still
    // running, this multi takes no new ones and goes once they are done (see
    // isRetired()); its owner makes a new one for later requests.
    void closeIdleConnections();
    bool isRetired() const { return m_retired; }

private:
    struct Watch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static int onSocket(void *easy, int socket, int what, void *self, void *socketData);
    static int onTimer(void *multi, long timeoutMs, void *self);
    void watch(int socket, int what);
    void unwatch(int socket);
    void act(int socket, int events);
    void collectDone();
    void makeHandle();
    void dropHandle();

    void *m_multi = nullptr; // CURLM
    QTimer m_timer;          // curl's own time-outs run on the real clock
    QHash<int, Watch> m_watches;
    QSet<CurlTransfer *> m_transfers;
    bool m_retired = false;
    // Declared after the handle's users: curl closes connections through it
    // until dropHandle() has run.
    IdleConnections m_idle;
    bool m_checkIdle = false; // transfers were added: look before curl reuses a connection
};
