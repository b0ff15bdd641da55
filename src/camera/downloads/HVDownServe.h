#pragma once

#include <QObject>

// The second downloader. Nothing feeds it; the older clean-up stops it.
class HVDownServe : public QObject
{
    Q_OBJECT
public:
    static HVDownServe *sharedDownServe();

    void pause();
    void removeDownloadQueue();

    int pauseCount() const { return m_pauses; }
    int removeQueueCount() const { return m_removes; }

private:
    HVDownServe() = default;
    int m_pauses = 0;
    int m_removes = 0;
};
