#pragma once

#include "MainThread.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <type_traits>
#include <utility>

// The one pool for independent jobs (Qt's global thread pool); ordered jobs go
// to a SerialWorker instead. Results come back to the main thread by a queued
// call and are dropped when the context object has gone meanwhile.
namespace Background {

// Runs job on the pool; nothing comes back.
void run(std::function<void()> job);

// Runs job on the pool, then done with its result on the main thread while
// context lives. A job that returns nothing is followed by done().
template <typename Job, typename Done> void run(QObject *context, Job job, Done done)
{
    QPointer<QObject> guard(context);
    run([guard, job = std::move(job), done = std::move(done)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Job &>>) {
            job();
            runOnMainThread(guard, std::move(done));
        } else {
            auto result = job();
            runOnMainThread(
                guard, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
        }
    });
}

} // namespace Background
