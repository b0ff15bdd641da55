#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class CurlMulti;
class NetworkRequest;

// One HTTP GET of one address on libcurl (an easy handle), run by a
// CurlMulti. It keeps the status and headers of the final response and its
// body bytes until they are read; past readBufferSize() bytes unread, curl is
// paused and reads no more from the peer until read() makes room, so memory
// stays flat whatever the framing. With a body sink the bytes go to it as curl
// hands them over instead (a download into a file), and nothing is held. It never follows a redirect itself: with
// stopAtRedirect() a 3xx with a Location ends the transfer at its head, and
// the owner decides.
//
// The body is asked for as it is (identity): curl never inflates a compressed
// body, and one sent compressed all the same arrives as it came.
//
// changed() comes on a later turn of the event loop, never from inside curl:
// a slot may delete the transfer.
class CurlTransfer : public QObject
{
    Q_OBJECT
public:
    // What a reply's head may hold (every interim 1xx head counts too).
    static constexpr qint64 kMaxHeadBytes = 256 * 1024;
    // curl's own bound on one line of a head (CURL_MAX_HTTP_HEADER).
    static constexpr qint64 kMaxHeadLineBytes = 100 * 1024;
    // What curl reads from the socket at once (CURLOPT_BUFFERSIZE), unless
    // the request asks for more. Its default of 16 KB costs a wake-up, a
    // queued event, a copy and a write per 16 KB: a large download took three
    // times a plain read loop's time.
    static constexpr qint64 kReceiveBufferBytes = 128 * 1024;
    // Unread body bytes kept before curl is paused, unless set otherwise:
    // several receive buffers, so that a reader who reads on its turn never
    // makes curl pause (a pause and resume at every piece is slower still).
    static constexpr qint64 kDefaultReadBufferBytes = 4 * kReceiveBufferBytes;

    // Takes body bytes inside curl's write callback, all of them, or returns
    // false to end the transfer there. It must not call back into the transfer.
    using BodySink = std::function<bool(const char *data, qint64 size)>;

    explicit CurlTransfer(const NetworkRequest &request, QObject *parent = nullptr);
    ~CurlTransfer() override;

    // Starts it on multi; false (and finished with an error) when it cannot run.
    bool start(CurlMulti *multi);
    // Stops it; no changed() after this. Unread bytes stay readable.
    void abort();

    void setStopAtRedirect(bool stop) { m_stopAtRedirect = stop; }
    // Before start(): connect only to public addresses (RedirectRule::guard).
    void setPublicPeersOnly();
    // The local or private address a public-only transfer refused, if any.
    QString refusedPeer() const { return m_refusedPeer; }
    // The address its connection went to, once it has one.
    QByteArray peerAddress() const;
    // At most this many unread bytes are held; 0 or less: the default.
    void setReadBufferSize(qint64 bytes);
    qint64 readBufferSize() const { return m_readBuffer; }
    // From now on body bytes go to sink as they come, those held so far first;
    // read() has nothing more. curl hands its reads over in 16 KB pieces: they
    // are gathered into one call per read of the socket (inside curl's
    // callback once a receive buffer is full, else before changed()), so a
    // file takes one write where it would take dozens. A sink that says no
    // ends the transfer (finished, with stoppedBySink()).
    void setBodySink(BodySink sink);
    bool stoppedBySink() const { return m_sinkStopped; }

    QUrl url() const { return m_url; }
    bool isHeadComplete() const { return m_headDone; }
    bool isFinished() const { return m_finished; }
    // Set once finished at a redirect's head (see stopAtRedirect): its target
    // as sent, not yet resolved.
    QByteArray redirectLocation() const { return m_stoppedAt; }

    int statusCode() const { return m_status; }
    qint64 contentLength() const;
    // Every copy of the header joined with ", ", as Qt Network does.
    QByteArray rawHeader(const QByteArray &name) const;

    qint64 bytesAvailable() const { return m_buffer.size(); }
    QByteArray read(qint64 maxBytes);
    // Body bytes curl has handed over so far.
    qint64 bytesReceived() const { return m_received; }

    // curl's result, 0 (CURLE_OK) while running or when it ended well; and its words.
    int curlCode() const { return m_code; }
    QString curlError() const { return m_error; }

    // Whether curl is paused for want of room.
    bool isPaused() const { return m_paused; }

Q_SIGNALS:
    // The head, body bytes or the end arrived (one call for what came in a turn).
    void changed();

private:
    friend class CurlMulti;
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    size_t header(const char *data, size_t size);
    size_t body(const char *data, size_t size);
    // From CurlMulti, outside curl's callbacks.
    void done(int code);
    void detached();
    void post();
    void resumeIfRoom();
    void fail(int code, const QString &error);
    void stopForSink();
    bool deliverToSink();

    void *m_easy = nullptr;    // CURL
    void *m_headers = nullptr; // curl_slist
    QPointer<CurlMulti> m_multi;
    QUrl m_url;
    char *m_errorBuffer = nullptr;
    QList<QPair<QByteArray, QByteArray>> m_head;
    qint64 m_headBytes = 0;
    int m_status = 0;
    bool m_headDone = false;
    bool m_stopAtRedirect = false;
    QByteArray m_stoppedAt;
    QByteArray m_buffer;
    qint64 m_readBuffer = kDefaultReadBufferBytes;
    qint64 m_received = 0;
    bool m_paused = false;
    BodySink m_sink;
    QByteArray m_sinkHeld; // gathered for the sink's next call
    qint64 m_receiveBuffer = kReceiveBufferBytes;
    bool m_sinkStopped = false;
    bool m_finished = false;
    bool m_posted = false;
    bool m_aborted = false;
    int m_code = 0;
    QString m_error;
    QString m_refusedPeer;
};
