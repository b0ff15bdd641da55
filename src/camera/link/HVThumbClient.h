#pragma once

#include "HVFileSendObject.h"
#include "HVQueue.h"

#include <QObject>
#include <QString>

// The thumbnail request queue: lets one picture request out at a time into the
// send queue of KDSocketServe and waits until the data socket reports it
// ("LOADED_NOTIFICATION") or its failure ("LOAD_FAILED_NOTIFICATION") before
// the next. A request whose view has meanwhile been given another file is
// dropped; a video ("idr") asks for its media information first unless its
// duration is cached. Runs on the main thread, driven by queued calls.
class HVThumbClient : public QObject
{
    Q_OBJECT
public:
    static HVThumbClient *sharedManager();

    void enterFileManager(); // allow, un-pause, observe the transfer notifications
    void exitFileManager();  // empty the queue, stop observing
    void clearQueue();       // empty the queue, allow
    void sendFileThumToFileQueue(const HVFileSendObjectPtr &request);

    const HVQueue<HVFileSendObjectPtr> &queue() const { return m_queue; }
    bool continuance() const { return m_continuance; }
    void setContinuance(bool value);
    bool stop() const { return m_stop; }
    void setStop(bool value);
    bool pause() const { return m_pause; }
    void setPause(bool value);

    // The disk-cache key under which the file browser keeps a text about a
    // camera file (the duration: the main file's path followed by "time"). A
    // fixed prefix and a hash that is the same in every run.
    static QString cacheKeyForText(const QString &text);
    static QString durationCacheKey(const QString &pathMain);

private:
    HVThumbClient();
    void thumbLoaded();
    void schedule();
    void queueRun();

    HVQueue<HVFileSendObjectPtr> m_queue;
    bool m_continuance = true;
    bool m_stop = false;
    bool m_pause = false;
    bool m_scheduled = false;
};
