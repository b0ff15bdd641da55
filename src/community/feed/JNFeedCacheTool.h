#pragma once

#include <QCborArray>
#include <QCborMap>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QObject;

// The square's feed cache: one row in the table t_totalInfo of the SQLite file
// "totalInfo.sqlite" in the documents folder, holding the last feed dictionary
// as an archive. The statements run one job at a time, in the order they were
// asked for, on the cache's own database thread; the main thread never waits
// for them: a write returns at once and a read answers by a queued call. A
// file that is no database, a damaged one, a row that cannot be read within
// the bounds of FeedArchive, or anything but a regular file in its place (a
// link, a directory, a FIFO) is moved aside ("totalInfo.sqlite.damaged", the
// last one kept) and made again, so the next feed is cached.
class JNFeedCacheTool
{
public:
    // The read: every row in turn, the last one's "dict" taken.
    static constexpr const char *kReadStatement = "select * from t_totalInfo;";

    // The dictionary as kept, or no value when the database cannot be opened
    // or its row cannot be unarchived; empty when nothing is cached (also right
    // after a damaged file was made again).
    using DictionaryAnswer = std::function<void(const std::optional<QVariantMap> &dictionary)>;
    // The same as the cache keeps it (CBOR, its lists unparsed), for a reader
    // that converts only what it uses.
    using FeedAnswer = std::function<void(const std::optional<QCborMap> &feed)>;

    static QString databasePath();

    // Replaces the cache with dictionary, after what is queued; returns at
    // once. Nothing is written when the database cannot be opened; a write
    // that fails leaves the previous feed in place.
    static void addTotalInfo(const QVariantMap &dictionary);
    // Reads the cache after the writes asked for before, and answers on the
    // main thread while context lives (main thread only).
    static void getCache(QObject *context, DictionaryAnswer answer);
    static void getCachedFeed(QObject *context, FeedAnswer answer);
    // Starts reading the cache now, on the database thread, for the next read
    // to take up (the launch starts it before Qt's start).
    static void prefetchCache();
    // Runs job on the database thread in turn with the reads and writes.
    static void runOnQueueForTesting(std::function<void()> job);

    // The archive of a dictionary (CBOR) and back; an earlier version's
    // data-stream archive still reads (no value for bytes that are neither,
    // or that lie beyond the archive's bounds).
    static QByteArray archive(const QVariantMap &dictionary);
    static std::optional<QVariantMap> unarchive(const QByteArray &bytes);
    // The feed as kept, its lists still unparsed; why says what is wrong
    // with bytes that give no feed.
    static std::optional<QCborMap> unarchiveFeed(const QByteArray &bytes, QString *why = nullptr);
    static QVariantMap toDictionary(const QCborMap &feed);

    // A list member of a kept feed: an array, or one kept encoded until read
    // (a megabyte of hot photos: off the main thread where it can be).
    static bool isList(const QCborValue &member);
    static QCborArray list(const QCborValue &member);
    // Its number of items, without reading them.
    static qsizetype listLength(const QCborValue &member);
};
