#pragma once

class FakeCamera;

// Starts camera, points the endpoints at it, connects the shared command link
// and starts a session (message 257). False when any step does not happen.
bool startCameraSession(FakeCamera &camera);
