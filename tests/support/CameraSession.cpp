/*
 * Brings the shared link up against a FakeCamera in a fixed order, waiting for both connections
 * before it starts the session. The ports are exported only after the camera listens, since free
 * ports are not known earlier. The marker helper needs that session for its token.
 */
#include "CameraSession.h"

#include "FakeCamera.h"
#include "HVSendCommandHandler.h"
#include "KDSocketServe.h"
#include "NotificationCenter.h"
#include "TestEnv.h"

bool startCameraSession(FakeCamera &camera)
{
    if (!camera.start())
        return false;
    camera.exportEndpoints();
    bool connected = false;
    NotificationCenter::defaultCenter().addObserver(&camera, LinkNotification::ConnectSuccess,
                                                    [&connected](const Notification &) { connected = true; });
    HVSendCommandHandler::connectSocket();
    const bool up = waitUntil([&] { return connected; });
    // Removed before the result is checked, because the observer captures a local by reference and
    // must not outlive this call.
    NotificationCenter::defaultCenter().removeObserver(&camera, LinkNotification::ConnectSuccess);
    if (!up)
        return false;
    if (!camera.waitForDataConnection())
        return false;
    HVSendCommandHandler::startSession();
    return camera.waitForCommand(257) &&
           waitUntil([&] { return KDSocketServe::sharedSocketServe()->tokenNumber() == camera.token(); });
}

bool waitForQueuedCommands(FakeCamera &camera, int timeoutMs)
{
    KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    // Earlier markers are counted first so that a repeated call waits for its own: with 2
    // recorded, it waits for the third.
    const int before = camera.countOf(kMarkerMsgId);
    serve->sendMsgOnThread(QStringLiteral(R"({"msg_id":%1,"token":%2})").arg(kMarkerMsgId).arg(serve->tokenNumber()));
    return camera.waitForCommand(kMarkerMsgId, timeoutMs, before + 1);
}
