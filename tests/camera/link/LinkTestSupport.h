#pragma once

#include "CameraLinkHooks.h"
#include "FakeCamera.h"
#include "HVResultObject.h"
#include "HVSendCommandHandler.h"
#include "KDSocketServe.h"
#include "KDSocketServeDelegate.h"
#include "NotificationCenter.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// Records what the link hands to the screen in front.
// The link's command bytes that have arrived and are not yet split.
class KDSocketServeTestPeer
{
public:
    static qsizetype pendingCommandBytes(const KDSocketServe *serve) { return serve->m_mutDataSocket.size(); }
    // How far into the command stream the reader has gone.
    static qint64 scannedCommandBytes(const KDSocketServe *serve) { return serve->m_scan.offset + serve->m_scan.pos; }
};

struct RecordingDelegate : KDSocketServeDelegate
{
    QList<QVariantMap> successes;
    QList<QVariantMap> fails;
    QList<double> percents;
    void socketServeSuccess(KDSocketServe *, const QVariantMap &reply) override { successes.append(reply); }
    void socketServeFail(KDSocketServe *, const QVariantMap &reply) override { fails.append(reply); }
    void refreshUIonSocketWithPercent(AsyncSocket *, double percent) override { percents.append(percent); }
};

// Records the link's notifications, in order.
class NotificationLog : public QObject
{
public:
    NotificationLog()
    {
        for (const QString &name :
             {LinkNotification::Video, LinkNotification::ConnectSuccess, LinkNotification::ConnectFail,
              LinkNotification::DownloadConnectSuccess, LinkNotification::DownloadConnectFail,
              LinkNotification::Loading, LinkNotification::Loaded, LinkNotification::LoadFailed}) {
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) {
                names.append(n.name);
                if (n.name == LinkNotification::Video)
                    events.append(n.object.toMap());
                if (n.object.canConvert<HVResultObject>() && n.object.userType() == qMetaTypeId<HVResultObject>())
                    results.append(n.object.value<HVResultObject>());
            });
        }
    }
    int count(const QString &name) const { return int(names.count(name)); }
    QStringList names;
    QList<QVariantMap> events;
    QList<HVResultObject> results;
};

// The commands the camera got, without the answers to its keep-alives.
inline QList<int> sentIds(const FakeCamera &camera)
{
    QList<int> ids = camera.commandIds();
    ids.removeAll(1793);
    return ids;
}

inline QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A connected session against a FakeCamera on loopback, with a fresh link.
class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        serve = KDSocketServe::sharedSocketServe();
        serve->reset();
        CameraLinkHooks::resetToDefaults();
        ASSERT_TRUE(camera.start());
        camera.exportEndpoints();
        log = std::make_unique<NotificationLog>();
    }

    void TearDown() override
    {
        serve->reset();
        CameraLinkHooks::resetToDefaults();
        log.reset();
    }

    // Connects both sockets and starts the session; the token comes from 257.
    void connectAndStart()
    {
        serve->setDelegate(&delegate);
        HVSendCommandHandler::connectSocket();
        ASSERT_TRUE(waitUntil([&] { return log->count(LinkNotification::ConnectSuccess) >= 1; }));
        ASSERT_TRUE(camera.waitForDataConnection());
        HVSendCommandHandler::startSession();
        ASSERT_TRUE(waitUntil([&] { return delegate.successes.size() >= 1; }));
        delegate.successes.clear();
        camera.clearRecords();
    }

    // A barrier instead of a fixed wait: the camera sends a keep-alive after
    // everything it sent before, and the answer comes once the link has read
    // and routed all of that.
    void roundTrip()
    {
        // The camera takes the answer in silence (its default reply would be
        // read as a new keep-alive, and the two would ping-pong).
        camera.setSilent(1793);
        const int answered = camera.countOf(1793);
        camera.sendKeepAlive();
        ASSERT_TRUE(camera.waitForCommand(1793, 5000, answered + 1));
    }

    KDSocketServe *serve = nullptr;
    FakeCamera camera;
    RecordingDelegate delegate;
    std::unique_ptr<NotificationLog> log;
};
