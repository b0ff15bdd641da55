#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>

class KDSocketServe;
class AsyncSocket;

// What a screen receives from the command link. Every operation is optional
// (empty by default). A delegate that is destroyed is forgotten by
// KDSocketServe, so it is held weakly.
class KDSocketServeDelegate
{
public:
    KDSocketServeDelegate() = default;
    // A copy is another screen: it gets its own handle, never the original's replies.
    KDSocketServeDelegate(const KDSocketServeDelegate &) {}
    KDSocketServeDelegate &operator=(const KDSocketServeDelegate &) { return *this; }
    virtual ~KDSocketServeDelegate();

    // A reply to a command this delegate queued, with "rval" 0 or above (or
    // none); the answered HVSendObject is under "sending_object". Not for
    // data requests.
    virtual void socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply) {}
    // A reply to a command this delegate queued with a negative "rval", as
    // received; or the failure the link reports when no readable reply came.
    virtual void socketServeFail(KDSocketServe *serve, const QVariantMap &reply) {}
    // Upload progress on the data socket: rises, and is exactly 100 only when
    // the whole file has been written.
    virtual void refreshUIonSocketWithPercent(AsyncSocket *socket, double percent) {}
    // The upload stopped on this side: the file could not be read (any more),
    // or there was no data link. The camera will get no more of it.
    virtual void uploadFailedWithReason(const QString &reason) {}

    // A weak handle on this delegate: empty once it is destroyed, so a command
    // can remember who asked for it without outliving it.
    std::weak_ptr<KDSocketServeDelegate *> weakHandle() const { return m_self; }

private:
    std::shared_ptr<KDSocketServeDelegate *> m_self = std::make_shared<KDSocketServeDelegate *>(this);
};
