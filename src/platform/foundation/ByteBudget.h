#pragma once

#include <QtGlobal>

// A total of bytes that several readers share (the pictures in flight
// together): each takes what arrives for it and gives it all back when it
// ends. A reader whose bytes do not fit fails rather than waits, so readers
// never wait on each other. Main thread.
class ByteBudget
{
public:
    explicit ByteBudget(qint64 total) : m_total(total) {}

    qint64 total() const { return m_total; }
    qint64 inUse() const { return m_inUse; }
    // False, and nothing taken, when bytes would pass the total.
    bool take(qint64 bytes)
    {
        if (bytes > m_total - m_inUse)
            return false;
        m_inUse += bytes;
        return true;
    }
    void give(qint64 bytes) { m_inUse = qMax<qint64>(0, m_inUse - bytes); }

private:
    qint64 m_total;
    qint64 m_inUse = 0;
};
