#pragma once

#include <QString>
#include <QVariantMap>

class KDSocketServe;
class AsyncSocket;

// What the screen in front receives from the command link. Every operation is
// optional (empty by default). A delegate that is destroyed is forgotten by
// KDSocketServe, so it is held weakly.
class KDSocketServeDelegate
{
public:
    virtual ~KDSocketServeDelegate();

    // A reply to the command in flight with "rval" 0 or above (or none); the
    // answered HVSendObject is under "sending_object". Not for data requests.
    virtual void socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply) {}
    // A reply to the command in flight with a negative "rval", as received.
    virtual void socketServeFail(KDSocketServe *serve, const QVariantMap &reply) {}
    // Upload progress on the data socket: rises, and is exactly 100 only when
    // the whole file has been written.
    virtual void refreshUIonSocketWithPercent(AsyncSocket *socket, double percent) {}
    // The upload stopped on this side: the file could not be read (any more),
    // or there was no data link. The camera will get no more of it.
    virtual void uploadFailedWithReason(const QString &reason) {}
};
