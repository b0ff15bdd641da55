#pragma once

#include "NetworkRequest.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class CurlTransfer;
class NetworkAccess;

// One HTTP GET in flight or done, made by NetworkAccess::get() on libcurl.
// Its signals come on later turns of the event loop, never inside get(), and
// finished() also from abort(), before it returns. The request's redirect
// policy is applied here, hop by hop, and under every policy RedirectRule:
// a web host never redirects to a local or private address. A failure is logged (the address
// without its query, and why). The one who asked deleteLater()s it; deleting
// it stops the transfer.
class NetworkReply : public QObject
{
    Q_OBJECT
public:
    // Why a reply failed. Connection: it was refused, lost, timed out or
    // aborted; the bytes that came are sound. Answer: the server, its content
    // or the protocol refused the request (an HTTP status of 400 or more among it).
    enum class Error { None, Connection, Answer };

    ~NetworkReply() override;

    // The address asked for (before any redirect).
    QUrl url() const { return m_request.url(); }

    qint64 bytesAvailable() const;
    // Every reader counts the bytes as they come and stops at its own limit.
    QByteArray read(qint64 maxBytes);
    // At most this many bytes are read from the network ahead of read() (0:
    // the default, CurlTransfer::kDefaultReadBufferBytes; never unbounded).
    void setReadBufferSize(qint64 bytes);
    // Takes body bytes as curl hands them over, inside its callback, in place
    // of read() (bytes already held go to it first); it must not touch the
    // reply. readyRead() still tells that bytes came. A sink that returns
    // false ends the reply: finished() with Error::Answer and no log line (its
    // owner knows why and says so).
    using BodySink = std::function<bool(const char *data, qint64 size)>;
    void setBodySink(BodySink sink);
    void abort();
    bool isFinished() const { return m_finished; }
    // Under RedirectPolicy::UserVerified, after redirected(): follow it.
    void redirectAllowed();

    // 0 without an answer.
    int statusCode() const;
    // -1 when the answer gave none.
    qint64 contentLength() const;
    QByteArray rawHeader(const QByteArray &name) const;
    QString contentType() const;
    Error error() const { return m_error; }
    // curl's error number, or the HTTP status when the server refused the
    // request; 0 for none.
    int errorCode() const { return m_errorCode; }
    QString errorString() const { return m_errorString; }

Q_SIGNALS:
    void metaDataChanged();
    void readyRead();
    void finished();
    void redirected(const QUrl &target);

private:
    friend class NetworkAccess;
    NetworkReply(const NetworkRequest &request, NetworkAccess *access);
    void begin(const NetworkRequest &request);
    void onChanged();
    void onRedirect();
    void follow(const QUrl &target);
    void complete();
    void finishWith(Error error, int code, const QString &why);

    NetworkRequest m_request;
    QPointer<NetworkAccess> m_access;
    CurlTransfer *m_transfer = nullptr; // a child
    QUrl m_currentUrl;
    QUrl m_pendingRedirect;
    qint64 m_readBuffer = 0;
    BodySink m_sink;
    qint64 m_toldBytes = 0;
    int m_redirects = 0;
    bool m_publicOnly = false; // a hop from a web host to a host name: judged as it resolves
    bool m_headTold = false;
    bool m_finished = false;
    Error m_error = Error::None;
    int m_errorCode = 0;
    QString m_errorString;
};
