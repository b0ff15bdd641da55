#pragma once

#include <QList>

// A first-in first-out list: the send queue of KDSocketServe and the request
// queue of HVThumbClient. Main-thread only, like its owners.
template <typename T> class HVQueue
{
public:
    void enterQueue(const T &item)
    {
        m_queue.append(item);
        m_count = m_queue.size();
    }

    // The oldest item, or a default-constructed one when empty.
    T exitQueue()
    {
        if (m_queue.isEmpty())
            return T();
        T item = m_queue.takeFirst();
        m_count = m_queue.size();
        return item;
    }

    void clear()
    {
        m_queue.clear();
        m_count = 0;
    }

    qint64 count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const QList<T> &queue() const { return m_queue; }

private:
    QList<T> m_queue;
    qint64 m_count = 0;
};
