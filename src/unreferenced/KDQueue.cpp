#include "KDQueue.h"

#include <QMetaObject>
#include <QThread>

KDQueue::KDQueue(QObject *parent) : QObject(parent) {}

KDQueue::~KDQueue() = default;

bool KDQueue::onOwnerThread() const
{
    return QThread::currentThread() == thread();
}

void KDQueue::addItem(const std::shared_ptr<KDQueueItem> &item)
{
    if (!onOwnerThread()) {
        QMetaObject::invokeMethod(
            this, [this, item] { addItem(item); }, Qt::QueuedConnection);
        return;
    }
    if (item)
        m_items.append(item);
}

void KDQueue::addBlockInQueue(Block block, DispatchQueue queue)
{
    addItem(std::make_shared<KDQueueItem>(std::move(block), queue));
}

void KDQueue::addMainQueueBlock(Block block)
{
    addBlockInQueue(std::move(block), DispatchQueue::mainQueue());
}

void KDQueue::addAsyncBlock(Block block)
{
    addBlockInQueue(std::move(block), DispatchQueue::globalQueue());
}

void KDQueue::start(const QVariant &object)
{
    if (!onOwnerThread()) {
        QMetaObject::invokeMethod(
            this, [this, object] { start(object); }, Qt::QueuedConnection);
        return;
    }
    if (m_running)
        return;
    m_running = true;
    scheduleNext(object);
}

void KDQueue::done(const QString &result)
{
    if (!onOwnerThread()) {
        QMetaObject::invokeMethod(
            this, [this, result] { done(result); }, Qt::QueuedConnection);
        return;
    }
    // A late report from a step that doneAll() let go: no run is in progress,
    // and the steps added since wait for start().
    if (!m_running)
        return;
    if (!m_items.isEmpty()) {
        const std::shared_ptr<KDQueueItem> head = m_items.takeFirst();
        // "1": the step goes to the back to run again after the others (it
        // used to stay at the head as well, and so ran twice).
        if (result == QLatin1String("1"))
            m_items.append(head);
    }
    if (m_items.isEmpty()) {
        m_running = false;
        return;
    }
    scheduleNext(result);
}

void KDQueue::doneAll()
{
    if (!onOwnerThread()) {
        QMetaObject::invokeMethod(
            this, [this] { doneAll(); }, Qt::QueuedConnection);
        return;
    }
    m_running = false;
    m_items.clear();
}

bool KDQueue::running() const
{
    return m_running;
}

qsizetype KDQueue::count() const
{
    return m_items.size();
}

QList<std::shared_ptr<KDQueueItem>> KDQueue::items() const
{
    return m_items;
}

void KDQueue::scheduleNext(const QVariant &object)
{
    if (m_items.isEmpty()) {
        // Nothing to run: the run ends here rather than waiting for a done()
        // that no step will send.
        m_running = false;
        return;
    }
    const std::shared_ptr<KDQueueItem> head = m_items.first();
    const Block block = head->block();
    if (!block)
        return;
    head->t().async([block, object] { block(object); });
}
