#pragma once

#include <QObject>
#include <functional>

// Installed on the root screen at launch: once that screen has painted (the
// first picture is on screen), runs its work on the next turn of the event
// loop, once. Launch work that the first picture does not need waits for it.
class FirstPaintWatcher : public QObject
{
    Q_OBJECT
public:
    FirstPaintWatcher(std::function<void()> afterFirstPaint, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_afterFirstPaint;
    bool m_seen = false;
};
