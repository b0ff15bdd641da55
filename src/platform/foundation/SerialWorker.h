#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One background thread that runs posted jobs one after another, in posting
// order: the application's way to move blocking work (libvlc's play and stop,
// the cache clean-ups) off the main thread. Results go back by queued call.
class SerialWorker
{
public:
    SerialWorker();
    ~SerialWorker(); // runs what is queued, then joins

    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    void post(std::function<void()> job);
    // True when nothing is queued and no job is running.
    bool isIdle() const;
    // Runs the queued jobs and joins the thread; later posts are dropped.
    void finish();

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_running = false;
    bool m_quit = false;
    std::thread m_thread;
};
