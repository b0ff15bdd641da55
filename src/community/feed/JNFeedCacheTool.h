#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// The square's feed cache: one row in the table t_totalInfo of the SQLite file
// "totalInfo.sqlite" in the documents folder, holding the last feed dictionary
// as an archive. The statements run one job at a time on the cache's own
// database thread; each call waits for its job (the square draws the cache at
// launch before its first paint). A file that is no database, or a damaged
// one, is moved aside ("totalInfo.sqlite.damaged", the last one kept) and made
// again, so the next feed is cached.
class JNFeedCacheTool
{
public:
    static QString databasePath();

    // Replaces the cache with dictionary. Nothing is written when the database
    // cannot be opened; a write that fails leaves the previous feed in place.
    static void addTotalInfo(const QVariantMap &dictionary);
    // The cached dictionary: empty when nothing is cached (also right after a
    // damaged file was made again), no value when the database cannot be
    // opened or its row cannot be unarchived.
    static std::optional<QVariantMap> getCache();
    // Starts reading the cache now, on the database thread, for the next
    // getCache() to take up (the launch starts it before it builds the square).
    static void prefetchCache();

    // The archive of a dictionary and back (no value for bytes that are not one).
    static QByteArray archive(const QVariantMap &dictionary);
    static std::optional<QVariantMap> unarchive(const QByteArray &bytes);
};
