#pragma once

#include <QVariant>
#include <functional>

// Where a closure runs: the main thread's event loop, or the background pool.
class DispatchQueue
{
public:
    static DispatchQueue mainQueue() { return DispatchQueue(true); }
    // The application's one pool (the global queue of default priority).
    static DispatchQueue globalQueue() { return DispatchQueue(false); }

    bool isMain() const { return m_main; }
    // Runs fn later on this queue, never inside the caller's frame.
    void async(std::function<void()> fn) const;

private:
    explicit DispatchQueue(bool main) : m_main(main) {}
    bool m_main;
};

// One step of a KDQueue: a closure that takes the previous step's result and
// the queue it runs on.
class KDQueueItem
{
public:
    using Block = std::function<void(const QVariant &object)>;

    KDQueueItem() = default;
    KDQueueItem(Block block, DispatchQueue queue) : m_block(std::move(block)), m_t(queue) {}

    Block block() const { return m_block; }
    void setBlock(Block block) { m_block = std::move(block); }
    DispatchQueue t() const { return m_t; }
    void setT(DispatchQueue queue) { m_t = queue; }

private:
    Block m_block;
    DispatchQueue m_t = DispatchQueue::mainQueue();
};
