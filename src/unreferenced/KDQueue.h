#pragma once

#include "KDQueueItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

// A serial queue of closures: one runs at a time, in order, each on its own
// dispatch queue, and each hands its result text to done(), which runs the
// next with that result. done("1") sends the finished step to the end of the
// list to run again after the others; any other result removes it.
//
// The list and the flags belong to the thread that made the queue: calls from
// other threads (a closure's done() from the pool) are queued to it, so the
// order of steps never depends on which thread reports first. No waiting step
// is ever dropped, however long the list grows.
class KDQueue : public QObject
{
    Q_OBJECT
public:
    using Block = KDQueueItem::Block;

    explicit KDQueue(QObject *parent = nullptr);
    ~KDQueue() override;

    void addItem(const std::shared_ptr<KDQueueItem> &item);
    void addBlockInQueue(Block block, DispatchQueue queue);
    void addMainQueueBlock(Block block);
    void addAsyncBlock(Block block);

    // Runs the head with object unless a run is in progress.
    void start(const QVariant &object = QVariant());
    void done(const QString &result = QString());
    // Ends the run and forgets every step; a step still running finishes, and
    // its done() then finds nothing to run.
    void doneAll();
    void actionRemove(const QVariant &object) { Q_UNUSED(object); }

    // Owner thread only.
    bool running() const;
    qsizetype count() const;
    QList<std::shared_ptr<KDQueueItem>> items() const;
    // Kept for callers that set it; the list has no length bound either way.
    bool isAdd() const { return m_isAdd; }
    void setIsAdd(bool isAdd) { m_isAdd = isAdd; }

private:
    bool onOwnerThread() const;
    void scheduleNext(const QVariant &object);

    QList<std::shared_ptr<KDQueueItem>> m_items;
    bool m_running = false;
    bool m_isAdd = false;
};
