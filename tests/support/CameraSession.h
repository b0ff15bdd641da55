#pragma once

class FakeCamera;

// Starts camera, points the endpoints at it, connects both sockets of the shared
// link and starts a session (message 257, token taken from the reply). False
// when any step does not happen.
bool startCameraSession(FakeCamera &camera);
