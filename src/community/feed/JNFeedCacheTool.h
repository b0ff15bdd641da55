#pragma once

#include <QCborArray>
#include <QCborMap>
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
    // The same as the cache keeps it (CBOR, its lists unparsed), for a reader
    // that converts only what it uses.
    static std::optional<QCborMap> getCachedFeed();
    // Starts reading the cache now, on the database thread, for the next
    // getCache() or getCachedFeed() to take up (the launch starts it before it builds the square).
    static void prefetchCache();

    // The archive of a dictionary (CBOR) and back; an earlier version's
    // data-stream archive still reads (no value for bytes that are neither).
    static QByteArray archive(const QVariantMap &dictionary);
    static std::optional<QVariantMap> unarchive(const QByteArray &bytes);
    // The feed as kept, its lists still unparsed.
    static std::optional<QCborMap> unarchiveFeed(const QByteArray &bytes);
    static QVariantMap toDictionary(const QCborMap &feed);

    // A list member of a kept feed: an array, or one kept encoded until read.
    static bool isList(const QCborValue &member);
    static QCborArray list(const QCborValue &member);
    // Its number of items, without reading them.
    static qsizetype listLength(const QCborValue &member);
};
