#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

// One HTTP GET as the application asks for it: the address, raw headers, a
// transfer time-out and where redirects may lead. A plain value.
class NetworkRequest
{
public:
    // Manual: a redirect is the answer. NoLessSafe: followed unless it leads
    // from https to http. UserVerified: each one waits for the reply's
    // redirectAllowed(). A redirect is followed only to an http or https
    // address, and at most kMaxRedirects times for one request.
    enum class RedirectPolicy { Manual, NoLessSafe, UserVerified };
    static constexpr int kMaxRedirects = 10;

    NetworkRequest() = default;
    explicit NetworkRequest(const QUrl &url) : m_url(url) {}

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }

    // Replaces a header of the same name (compared without regard to case).
    void setRawHeader(const QByteArray &name, const QByteArray &value)
    {
        const qsizetype at = indexOf(name);
        if (at >= 0)
            m_headers[at].second = value;
        else
            m_headers.append({name, value});
    }
    QByteArray rawHeader(const QByteArray &name) const
    {
        const qsizetype at = indexOf(name);
        return at >= 0 ? m_headers.at(at).second : QByteArray();
    }
    bool hasRawHeader(const QByteArray &name) const { return indexOf(name) >= 0; }
    void removeRawHeader(const QByteArray &name)
    {
        const qsizetype at = indexOf(name);
        if (at >= 0)
            m_headers.removeAt(at);
    }
    const QList<QPair<QByteArray, QByteArray>> &rawHeaders() const { return m_headers; }

    // Milliseconds without a byte before the transfer fails (curl's own
    // limit, on the real clock); 0: none.
    int transferTimeout() const { return m_transferTimeoutMs; }
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }

    // What curl reads from the socket at once; 0: the engine's default. A
    // body that goes into a file asks for kLargeBodyReceiveBytes.
    static constexpr qint64 kLargeBodyReceiveBytes = 512 * 1024; // curl's largest
    qint64 receiveBufferSize() const { return m_receiveBuffer; }
    void setReceiveBufferSize(qint64 bytes) { m_receiveBuffer = bytes; }

    RedirectPolicy redirectPolicy() const { return m_redirects; }
    void setRedirectPolicy(RedirectPolicy policy) { m_redirects = policy; }

private:
    qsizetype indexOf(const QByteArray &name) const
    {
        for (qsizetype i = 0; i < m_headers.size(); ++i) {
            if (m_headers.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    QUrl m_url;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    int m_transferTimeoutMs = 0;
    qint64 m_receiveBuffer = 0;
    RedirectPolicy m_redirects = RedirectPolicy::NoLessSafe;
};
