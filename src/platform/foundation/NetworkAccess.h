#pragma once

#include "NetworkBackend.h"
#include "NetworkRequest.h"

#include <QObject>
#include <memory>

class NetworkReply;

// A pool of HTTP connections, what a QNetworkAccessManager is to Qt Network:
// replies come from get() as its children. Making one costs nothing: the
// network module is loaded, and its pool made, at the first request.
class NetworkAccess : public QObject
{
    Q_OBJECT
public:
    explicit NetworkAccess(QObject *parent = nullptr);
    ~NetworkAccess() override;

    // Sent at once; the caller deleteLater()s the reply once done with it.
    NetworkReply *get(const NetworkRequest &request);
    // Closes the idle connections kept for the next request.
    void clearConnectionCache();

private:
    std::unique_ptr<NetworkBackend::Access> m_access;
};
