/*
 * Keeps an ordered list of command records and runs one callback when the list gains items, is
 * replaced, or is allowed to continue. Tail inserts and removals by value first set m_flag and
 * then go through dealValue(), which picks the operation from that flag; the head operations
 * change the list directly. Removals do not run the callback.
 */
#include "HVQueueManager.h"

void HVQueueManager::changed()
{
    if (m_onChange)
        m_onChange();
}

void HVQueueManager::setContinuance(bool value)
{
    m_continuance = value;
    if (value)
        changed();
}

void HVQueueManager::setMutArrQueue(const QList<Item> &queue)
{
    m_queue = queue;
    changed();
}

void HVQueueManager::showAll() const
{
    for (const Item &item : m_queue)
        Q_UNUSED(item);
}

bool HVQueueManager::delete_head()
{
    // QList::removeFirst() requires a non-empty list, so the empty case has to leave here.
    if (m_queue.isEmpty())
        return false;
    m_queue.removeFirst();
    return true;
}

void HVQueueManager::insert_tail(const Item &item)
{
    if (!item || m_queue.contains(item))
        return;
    // Must be set before dealValue(), which reads it; it keeps this value afterwards.
    m_flag = Append;
    dealValue(item);
}

void HVQueueManager::insert_head(const Item &item)
{
    if (!item)
        return;
    m_queue.prepend(item);
    changed();
}

int HVQueueManager::isIn(const Item &item) const
{
    return int(m_queue.indexOf(item));
}

bool HVQueueManager::delete_value(const Item &item)
{
    if (!m_queue.isEmpty()) {
        m_flag = Remove;
        dealValue(item);
    }
    return false;
}

void HVQueueManager::dealValue(const Item &item)
{
    if (m_flag == Append)
        insertTotail(item);
    else if (m_flag == Remove)
        deleteValue(item);
}

bool HVQueueManager::insertTotail(const Item &item)
{
    m_queue.append(item);
    changed();
    return true;
}

bool HVQueueManager::deleteValue(const Item &item)
{
    m_queue.removeAll(item);
    return false;
}
