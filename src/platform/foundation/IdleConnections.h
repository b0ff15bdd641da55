#pragma once

#include <QSet>

// The connections a CurlMulti keeps alive between requests, watched for bytes
// nobody asked for. A peer that sends a whole second reply after an honest
// body, in a later packet, leaves it waiting on the idle socket; curl's
// liveness check (7.88) takes a readable socket for a live one, reuses it, and
// hands that stray reply to the next request, and every later reply on the
// connection then answers the request before it. So before new transfers
// start, each idle socket is peeked: one that holds bytes (or its peer's end)
// is shut down, curl finds it dead and opens a fresh connection.
//
// A socket is idle from the end of the transfer that used it until curl hands
// it to another (the multi's socket callback names it) or closes it (our close
// callback, which every connection made through attach() uses): the socket of
// a running or paused transfer is never touched.
class IdleConnections
{
public:
    IdleConnections() = default;
    IdleConnections(const IdleConnections &) = delete;
    IdleConnections &operator=(const IdleConnections &) = delete;

    // Before the easy handle is added: its connections close through us.
    void attach(void *easy);
    // A transfer is done (still in the multi): its connection, if curl keeps
    // it, is idle now.
    void parked(void *easy);
    // curl watches this socket for a transfer again.
    void inUse(int socket) { m_idle.remove(socket); }
    // Shuts down every idle socket with bytes waiting or its peer gone; how many.
    int dropStale();

    int idleCount() const { return int(m_idle.size()); }

private:
    static int onClose(void *self, int socket);

    QSet<int> m_idle;
};
