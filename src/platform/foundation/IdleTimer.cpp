/*
 * One process-wide atomic flag, initially false, readable and settable from any thread.
 */
#include "IdleTimer.h"

#include <atomic>

namespace {
std::atomic<bool> g_disabled{false};
}

namespace IdleTimer {
bool isDisabled()
{
    return g_disabled.load();
}
void setDisabled(bool disabled)
{
    g_disabled.store(disabled);
}
} // namespace IdleTimer
