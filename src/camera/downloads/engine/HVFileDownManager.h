#pragma once

#include "Clock.h"
#include "HVDownTask.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class NetworkAccess;
class HVHttpTransfer;

using HVDownTaskList = QList<HVDownTask *>;

// The one download manager: the task list the download screens show, the
// first-in-first-out list of waiting tasks, one HTTP transfer at a time resumed
// with "Range: bytes=N-" into <Caches>/QuonFileDown, and the byte budget for new
// downloads. Everything runs on the main thread, and only there.
class HVFileDownManager : public QObject
{
    Q_OBJECT
public:
    static HVFileDownManager *sharedFileDownManager();

    // Free space less this reserve is the budget for new downloads.
    static constexpr qint64 kReserveBytes = 524288000; // "500 MB"

    void addDownTaskToQueue(HVDownTask *task);
    void addFileDowningLoad(HVDownTask *task);
    void startDownTask(HVDownTask *task);
    void pauseDownTask(HVDownTask *task);
    void deleteDownTask(HVDownTask *task);
    void deleteDownTaskIfNeed(HVDownTask *task);
    // Session start or stop: stops the running transfer and empties the waiting
    // list.
    void removeDownTask();
    int downingCount() const;

    void pauseAllDownTask();
    void restartTheTask(HVDownTask *task);
    // A firmware task into "FireWareFile", beside the queue: it resumes its file
    // unless that already holds the size the last transfer announced (kept
    // under kExpectedBytesKey), and then starts again from byte 0.
    void startDownloadFirmWare(HVDownTask *task);
    static inline const QString kExpectedBytesKey = QStringLiteral("totalBytesExpectedToRead");

    // The list the screens show. Screens change it through the manager: add,
    // remove, or hand over a list of their own (another order, say).
    const HVDownTaskList &fileList() const { return m_fileList; }
    void setFileList(const HVDownTaskList &list) { m_fileList = list; }
    void removeFromFileList(HVDownTask *task); // every occurrence
    void removeFromFileListIf(const std::function<bool(const HVDownTask *)> &which);
    void clearFileList();
    const HVDownTaskList &downingList() const { return m_downingList; }
    void setDowningList(const HVDownTaskList &list);
    int continuance() const { return m_continuance; }
    void setContinuance(int value);
    qint64 bytesTotalFree() const { return m_bytesTotalFree; }
    void setBytesTotalFree(qint64 value) { m_bytesTotalFree = value; }
    // The task whose transfer runs now, if any.
    HVDownTask *runningTask() const { return m_runningTask; }
    // Free space less the reserve, now.
    qint64 baseBudget() const;

    static quint64 fileSizeForPath(const QString &path);

    // Replaceable pieces: free space (tests inject it) and the album move run
    // after every good transfer (the application core's by default).
    void setFreeSpaceProvider(std::function<qint64()> provider);
    void setAlbumMove(std::function<void(HVDownTask *)> move);
    // The album move of a finished task: it ends in status 1 (in the album) or
    // 5 (failed) with one "kHTTP_LOADED_NOTIFICATION". A task whose file lies
    // outside the download folder is left as it is. Main thread.
    static void removeTaskToAublm(HVDownTask *task);
    // Inactivity time-out of a transfer.
    void setTransferTimeoutMs(int ms) { m_transferTimeoutMs = ms; }

    // The start step: takes the first startable waiting task (normally run by the
    // manager itself shortly after the waiting list changes).
    void startStep();

private:
    explicit HVFileDownManager(QObject *parent = nullptr);
    void scheduleStart();
    void startDownload(HVDownTask *task);
    void stopRunningTransfer();
    bool isBeingSaved(const HVDownTask *task) const;
    // Returns whether it posted a progress notification.
    bool onProgress(HVDownTask *task, qint64 chunk, qint64 readInTransfer, qint64 announced);
    // The speed of the last second or more, posted once a second has passed:
    // from the transfer's progress, and from a tick when no byte comes.
    bool postSpeedIfDue(HVDownTask *task);
    void onSpeedTick();
    void onSuccess(HVDownTask *task);
    void failedTheTaskWithError(HVDownTask *task, const QString &error, bool keepFile = false);
    void removeDownTaskAndSaveDataFromQueue(HVDownTask *task);
    void removeDownTaskFromQueue(HVDownTask *task, bool keepFile);
    void removalStep(const HVDownTask *task);
    void releaseStartSlot();
    void restartFirmwareFile(HVDownTask *task);

    HVDownTaskList m_fileList;
    HVDownTaskList m_downingList;
    int m_continuance = 1;
    qint64 m_bytesTotalFree = 0;
    QPointer<HVDownTask> m_runningTask;
    HVHttpTransfer *m_operation = nullptr;
    HVHttpTransfer *m_requestOperation = nullptr;
    NetworkAccess *m_network = nullptr;
    ClockTimer m_poll;
    ClockTimer m_speedTick;
    bool m_startScheduled = false;
    int m_transferTimeoutMs = 30000;
    std::function<qint64()> m_freeSpace;
    std::function<void(HVDownTask *)> m_albumMove;
};
