#include "IdleConnections.h"

#include "Logging.h"

#include <cerrno>
#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

void IdleConnections::attach(void *easy)
{
    curl_easy_setopt(static_cast<CURL *>(easy), CURLOPT_CLOSESOCKETFUNCTION, &IdleConnections::onClose);
    curl_easy_setopt(static_cast<CURL *>(easy), CURLOPT_CLOSESOCKETDATA, this);
}

void IdleConnections::parked(void *easy)
{
    // The connection curl kept for later requests, CURL_SOCKET_BAD when it
    // closed it (a "Connection: close", an error).
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(static_cast<CURL *>(easy), CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
        socket != CURL_SOCKET_BAD)
        m_idle.insert(int(socket));
}

int IdleConnections::dropStale()
{
    int dropped = 0;
    for (auto it = m_idle.begin(); it != m_idle.end();) {
        char byte = 0;
        const ssize_t n = ::recv(*it, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            ++it;
            continue;
        }
        // Bytes no request asked for, the peer's end, or a broken socket: curl
        // closes it at its next look (it reads as hung up) and connects anew.
        qCDebug(lcNetwork, "idle connection %d dropped: %s", *it,
                n > 0 ? "bytes arrived while idle" : "closed by its peer");
        ::shutdown(*it, SHUT_RDWR);
        it = m_idle.erase(it);
        ++dropped;
    }
    return dropped;
}

int IdleConnections::onClose(void *self, int socket)
{
    static_cast<IdleConnections *>(self)->m_idle.remove(socket);
    return ::close(socket);
}
