#pragma once

#include "JNFeedCacheTool.h"
#include "TestEnv.h"

#include <QObject>
#include <QSemaphore>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// A read of the square's feed cache from the main thread, its answer waited
// for: after every write asked for before it.
template <typename T, typename Read> T waitForCacheAnswer(Read read)
{
    QObject context;
    std::optional<T> answer;
    read(&context, [&answer](const T &value) { answer = value; });
    EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }, 20000)) << "the cache never answered";
    return answer.value_or(T());
}

inline std::optional<QVariantMap> cachedDictionary()
{
    return waitForCacheAnswer<std::optional<QVariantMap>>(JNFeedCacheTool::getCache);
}

inline std::optional<QCborMap> cachedFeed()
{
    return waitForCacheAnswer<std::optional<QCborMap>>(JNFeedCacheTool::getCachedFeed);
}

// Returns once the writes asked for before are done.
inline void waitForCacheWrites()
{
    cachedFeed();
}

// Holds the cache's thread with a job of its own until open() or the end of
// the scope: what is asked of the cache meanwhile waits behind it.
class CacheThreadHold
{
public:
    CacheThreadHold()
    {
        JNFeedCacheTool::runOnQueueForTesting([state = m_state] {
            state->held.release();
            // Were the main thread waiting for the cache, nobody would open it.
            state->opened = state->gate.tryAcquire(1, 60000);
        });
        EXPECT_TRUE(m_state->held.tryAcquire(1, 20000)) << "the cache's thread never took the hold";
    }
    ~CacheThreadHold() { open(); }
    CacheThreadHold(const CacheThreadHold &) = delete;
    CacheThreadHold &operator=(const CacheThreadHold &) = delete;

    void open()
    {
        if (!m_opening) {
            m_opening = true;
            m_state->gate.release();
        }
    }
    // The test opened it, rather than the hold giving up (known once what was
    // asked after it has answered).
    bool openedByTheTest() const { return m_state->opened; }

private:
    struct State
    {
        QSemaphore held;
        QSemaphore gate;
        std::atomic<bool> opened{false};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    bool m_opening = false;
};
