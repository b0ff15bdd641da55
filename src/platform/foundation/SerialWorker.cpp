/*
 * Runs posted jobs on one thread. post() and finish() change the queue and the quit flag under the
 * mutex, then wake run(), which takes one job at a time and releases the lock while it works.
 */
#include "SerialWorker.h"

SerialWorker::SerialWorker() : m_thread([this] { run(); }) {}

SerialWorker::~SerialWorker()
{
    finish();
}

void SerialWorker::post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_quit)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

bool SerialWorker::isIdle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jobs.empty() && !m_running;
}

void SerialWorker::finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    // A job may call finish() itself; a thread cannot join itself, so the join is skipped there.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void SerialWorker::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // quit with nothing left to do
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Set before unlocking, so isIdle() never sees an empty queue while the job just taken has
        // yet to run.
        m_running = true;
        lock.unlock();
        job();
        lock.lock();
        m_running = false;
    }
}
