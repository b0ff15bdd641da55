#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class ClockTimer;

// A short animation on the application's clock: step(t) runs with t rising
// from 0 to 1 over the duration (about 60 steps a second), then done(). Tests
// move it with the manual clock. A duration of 0 runs step(1) and done() at
// once. The animation dies with its owner.
class ViewerAnimation : public QObject
{
    Q_OBJECT
public:
    using Step = std::function<void(double t)>;

    static QPointer<ViewerAnimation> run(QObject *owner, int durationMs, Step step, std::function<void()> done = {});
    // Stops without the last step or done().
    void stop();
    // Jumps to the end: step(1), then done().
    void finish();
    bool isRunning() const;

private:
    ViewerAnimation(QObject *owner, int durationMs, Step step, std::function<void()> done);
    void tick();

    ClockTimer *m_timer;
    qint64 m_start = 0;
    int m_duration = 0;
    Step m_step;
    std::function<void()> m_done;
};
