#pragma once

#include <QObject>

// Launch timing for the benchmarks: installed on the root screen when
// ZORVIK_QUIT_AFTER_FIRST_PAINT is set, it prints "first paint" once that
// screen has painted, then quits the application.
class FirstPaintWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_seen = false;
};
