/*
 * Routes a closure to the main thread or the background pool.
 */
#include "KDQueueItem.h"

#include "Background.h"
#include "MainThread.h"

void DispatchQueue::async(std::function<void()> fn) const
{
    if (m_main)
        runOnMainThread(std::move(fn));
    else
        Background::run(std::move(fn));
}
