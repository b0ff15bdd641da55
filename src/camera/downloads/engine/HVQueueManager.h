#pragma once

#include "HVSendObject.h"

#include <QList>
#include <functional>

// The item list of the second downloader: camera-command records, first in,
// first out, and the flag that lets the next item start. Items are told apart
// by identity, not by content. Main thread only.
class HVQueueManager
{
public:
    using Item = HVSendObjectPtr;

    enum DealFlag { Append = 1, Remove = 2 };

    bool continuance() const { return m_continuance; }
    void setContinuance(bool value);

    const QList<Item> &mutArrQueue() const { return m_queue; }
    void setMutArrQueue(const QList<Item> &queue);

    int flag() const { return m_flag; }

    void showAll() const;
    // True when the list holds no item.
    bool isEmpty() const { return m_queue.isEmpty(); }
    int length() const { return int(m_queue.size()); }
    // The first item, or null.
    Item head() const { return m_queue.isEmpty() ? Item() : m_queue.first(); }
    // Removes the first item; false (and no change) on an empty list.
    bool delete_head();
    // Appends the item unless the list already holds it.
    void insert_tail(const Item &item);
    // Puts the item in front, even when the list already holds it.
    void insert_head(const Item &item);
    // The index of the item, or -1 when the list does not hold it.
    int isIn(const Item &item) const;
    // Removes every occurrence of the item; always false.
    bool delete_value(const Item &item);
    void dealValue(const Item &item);
    bool insertTotail(const Item &item);
    bool deleteValue(const Item &item);

    // Called after an item was added or the next item was allowed to start.
    void setOnChange(std::function<void()> fn) { m_onChange = std::move(fn); }

private:
    void changed();

    QList<Item> m_queue;
    int m_flag = 0;
    bool m_continuance = true;
    std::function<void()> m_onChange;
};
