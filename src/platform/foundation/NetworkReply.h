#pragma once

#include "NetworkBackend.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

// One HTTP GET in flight or done, made by NetworkAccess::get(): the
// application's face of the network module's reply. Its signals come as Qt
// Network's would (finished() also from abort(), before it returns). The one
// who asked deleteLater()s it; deleting it stops the transfer.
class NetworkReply : public QObject
{
    Q_OBJECT
public:
    // Why a reply failed. Connection: it was refused, lost, timed out or
    // aborted; the bytes that came are sound. Answer: the server, its content
    // or the protocol refused the request.
    enum class Error { None, Connection, Answer };

    explicit NetworkReply(QObject *parent);
    ~NetworkReply() override;

    qint64 bytesAvailable() const;
    // Every reader counts the bytes as they come and stops at its own limit.
    QByteArray read(qint64 maxBytes);
    // At most this many bytes are read from the network ahead of read().
    void setReadBufferSize(qint64 bytes);
    void abort();
    bool isFinished() const;
    // Under RedirectPolicy::UserVerified, after redirected(): follow it.
    void redirectAllowed();

    // 0 without an answer.
    int statusCode() const;
    // -1 when the answer gave none.
    qint64 contentLength() const;
    QByteArray rawHeader(const QByteArray &name) const;
    QString contentType() const;
    Error error() const;
    // The engine's own number for the error (Qt Network's), 0 for none.
    int errorCode() const;
    QString errorString() const;

Q_SIGNALS:
    void metaDataChanged();
    void readyRead();
    void finished();
    void redirected(const QUrl &target);

private:
    friend class NetworkAccess;
    // The module's reply, or none: without the module the reply fails soon
    // after, as an unreachable network does.
    NetworkBackend::ReplyHandlers handlers();
    void attach(NetworkBackend::Reply *reply);
    void failWithoutNetwork();

    std::unique_ptr<NetworkBackend::Reply> m_reply;
    bool m_failed = false; // no module
};
