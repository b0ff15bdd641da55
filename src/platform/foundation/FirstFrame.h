#pragma once

#include <QObject>
#include <functional>

// Work the first picture on screen does not need, and that measurably delays
// it when done before (the square's pages and pictures out of sight, its
// first requests, the network monitor's backend), waits for it. The
// application holds the gate from launch until its first window has painted;
// in a process that never holds it (the tests, the simulator), work runs at
// once. Main thread only.
namespace FirstFrame {

// Holds the gate; it opens at release(), or after fallbackMs on the clock
// should the window never paint.
void hold(int fallbackMs = 2000);
// Opens the gate and runs what waited, in the order it came.
void release();
bool isHeld();
// Runs work now, or once the gate opens (not at all if context is gone by then).
void run(QObject *context, std::function<void()> work);

} // namespace FirstFrame
