/*
 * Drives a step callback from a repeating timer until the duration has passed, then finishes and
 * deletes itself. Callers keep only a guarded pointer, which is null from the start when run has
 * nothing to animate.
 */
#include "ViewerAnimation.h"

#include "Clock.h"

namespace {
constexpr int kFrameMs = 16;
} // namespace

QPointer<ViewerAnimation> ViewerAnimation::run(QObject *owner, int durationMs, Step step, std::function<void()> done)
{
    if (durationMs <= 0) {
        if (step)
            step(1.0);
        if (done)
            done();
        return nullptr;
    }
    return new ViewerAnimation(owner, durationMs, std::move(step), std::move(done));
}

ViewerAnimation::ViewerAnimation(QObject *owner, int durationMs, Step step, std::function<void()> done)
    : QObject(owner), m_timer(new ClockTimer(this)), m_start(Clock::nowMs()), m_duration(durationMs),
      m_step(std::move(step)), m_done(std::move(done))
{
    m_timer->setInterval(kFrameMs);
    connect(m_timer, &ClockTimer::timeout, this, &ViewerAnimation::tick);
    m_timer->start();
}

bool ViewerAnimation::isRunning() const
{
    return m_timer->isActive();
}

void ViewerAnimation::tick()
{
    // Progress follows elapsed time and not the number of ticks, so late ticks skip ahead: 50 ms
    // into 200 gives 0.25.
    const double t = qBound(0.0, double(Clock::nowMs() - m_start) / m_duration, 1.0);
    if (t >= 1.0) {
        finish();
        return;
    }
    if (m_step)
        m_step(t);
}

void ViewerAnimation::stop()
{
    m_timer->stop();
    m_step = nullptr;
    m_done = nullptr;
    deleteLater();
}

void ViewerAnimation::finish()
{
    if (!m_timer->isActive())
        return;
    m_timer->stop();
    // The callbacks are moved out and the timer stopped before either runs, so a callback that
    // calls finish again returns early.
    Step step = std::move(m_step);
    std::function<void()> done = std::move(m_done);
    deleteLater();
    if (step)
        step(1.0);
    if (done)
        done();
}
