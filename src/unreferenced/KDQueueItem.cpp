#include "KDQueueItem.h"

#include "MainThread.h"

#include <QThreadPool>

DispatchQueue DispatchQueue::globalQueue()
{
    return DispatchQueue(QThreadPool::globalInstance());
}

void DispatchQueue::async(std::function<void()> fn) const
{
    if (m_pool)
        m_pool->start(std::move(fn));
    else
        runOnMainThread(std::move(fn));
}
