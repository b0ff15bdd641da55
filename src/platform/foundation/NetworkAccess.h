#pragma once

#include "NetworkRequest.h"

#include <QObject>
#include <QPointer>

class CurlMulti;
class NetworkReply;

// A pool of HTTP connections, what a QNetworkAccessManager is to Qt Network,
// on libcurl driven from this thread's event loop (see CurlMulti): replies
// come from get() as its children. Making one costs nothing: curl's handle is
// made at the first request.
class NetworkAccess : public QObject
{
    Q_OBJECT
public:
    explicit NetworkAccess(QObject *parent = nullptr);
    ~NetworkAccess() override;

    // Sent on the next turn of the event loop; the caller deleteLater()s the
    // reply once done with it.
    NetworkReply *get(const NetworkRequest &request);
    // Closes the idle connections kept for the next request.
    void clearConnectionCache();

private:
    friend class NetworkReply;
    // The multi handle new transfers run on.
    CurlMulti *multi();

    QPointer<CurlMulti> m_multi;
};
