#pragma once

class FakeCamera;

// Starts camera, points the endpoints at it, connects both sockets of the shared
// link and starts a session (message 257, token taken from the reply). False
// when any step does not happen.
bool startCameraSession(FakeCamera &camera);

// The message id of the marker below; no screen acts on its reply.
constexpr int kMarkerMsgId = 99999;

// Sends a marker command through the link's queue and waits until the camera
// has it. The link sends one command at a time in queue order, so by then every
// command queued before the marker has arrived: a test asserts that something
// was not sent after this returns true, without waiting for a fixed time.
// (Not while a command the camera never answers holds the queue.)
bool waitForQueuedCommands(FakeCamera &camera, int timeoutMs = 15000);
