#pragma once

#include <functional>

// fontconfig's own start (reading its configuration files and cache) is most
// of the font database's cost and needs no application object, so the launch
// begins it on a thread of its own, first of all. fontconfig does not
// serialise its start: a text measured on the main thread meanwhile would read
// the whole configuration a second time there. Whoever needs fonts first calls
// ensure().
namespace FontconfigStart {

// Starts fontconfig on its own thread, once a process; returns at once.
void begin();
// Starts fontconfig once a process; a caller that comes while another thread
// starts it waits for that start instead of making its own.
void ensure();
// Runs job once fontconfig has started: on the start's own thread, after it,
// when begin() made one; otherwise on a worker, after ensure().
void thenRun(std::function<void()> job);

} // namespace FontconfigStart
