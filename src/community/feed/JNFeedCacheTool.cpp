#include "JNFeedCacheTool.h"

#include "MainThread.h"
#include "Paths.h"
#include "SerialWorker.h"
#include "SqliteLibrary.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {
const char *const kCreate = "create table if not exists t_totalInfo (id integer primary key autoincrement, dict blob);";
const char *const kDrop = "drop table if exists t_totalInfo;";
const char *const kInsert = "insert into t_totalInfo (dict) values (?);";
const char *const kLastRow = "select rowid, length(dict) from t_totalInfo;";

using CachedFeed = std::optional<QCborMap>;

// A read started ahead by prefetchCache(), for the next read of the same file.
struct ReadAhead
{
    QString path;
    CachedFeed feed;
};

// Keeps the first bytes written to it and drops the rest: the head of a long
// encoded value, without a copy of the value.
class HeadDevice : public QIODevice
{
public:
    HeadDevice() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QByteArray head() const { return m_head; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        // A byte string's head (up to 9 bytes), then an array's (as many).
        constexpr qsizetype kKept = 18;
        m_head.append(data, qMin<qint64>(length, qMax<qsizetype>(0, kKept - m_head.size())));
        return length;
    }

private:
    QByteArray m_head;
};

// The one serial database queue of the process, with its connection. SQLite
// is used directly: the launch reads the cache before its first picture, and
// Qt SQL would first look for, load and relocate its driver plugin.
struct CacheQueue
{
    std::mutex mutex;
    std::unique_ptr<SerialWorker> worker;
    bool closed = false;
    bool closesWithApplication = false;
    // Touched on the queue's thread only.
    QString openPath;
    sqlite3 *db = nullptr;
    std::optional<ReadAhead> readAhead;
};

CacheQueue &cacheQueue()
{
    static CacheQueue *queue = new CacheQueue();
    return *queue;
}

// SQLite's functions. Every call but an open has a connection that an open
// made, and the opens check that the library is there first.
const SqliteLibrary &sqlite()
{
    return *SqliteLibrary::get();
}

// What SQLite says of a file that is no database, or a damaged one.
bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs one statement to its end, with blob bound to its parameter when given;
// damaged is set when SQLite found the file damaged.
bool exec(sqlite3 *db, const char *statement, const QByteArray *blob = nullptr, bool *damaged = nullptr)
{
    sqlite3_stmt *query = nullptr;
    int rc = sqlite().sqlite3_prepare_v2(db, statement, -1, &query, nullptr);
    if (rc == SQLITE_OK) {
        if (blob)
            sqlite().sqlite3_bind_blob64(query, 1, blob->constData(), sqlite3_uint64(blob->size()), SQLITE_STATIC);
        while ((rc = sqlite().sqlite3_step(query)) == SQLITE_ROW) {
        }
    }
    sqlite().sqlite3_finalize(query);
    if (rc != SQLITE_DONE && damaged && isDamage(rc))
        *damaged = true;
    return rc == SQLITE_DONE;
}

// A damaged file is moved aside, one copy kept for a look at it, so that a
// fresh one takes its place; the next good feed is cached again.
void moveAside(const QString &path)
{
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        QFile::remove(path);
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

void closeOnQueue()
{
    CacheQueue &queue = cacheQueue();
    if (queue.db)
        sqlite().sqlite3_close_v2(queue.db);
    queue.db = nullptr;
    queue.openPath.clear();
}

sqlite3 *openOnQueue(const QString &path, bool *damaged)
{
    CacheQueue &queue = cacheQueue();
    if (!SqliteLibrary::get())
        return nullptr; // no cache, and nothing damaged
    sqlite3 *db = nullptr;
    if (sqlite().sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr) == SQLITE_OK &&
        exec(db, kCreate, nullptr, damaged)) {
        queue.db = db;
        queue.openPath = path;
        return db;
    }
    sqlite().sqlite3_close_v2(db);
    return nullptr;
}

// The connection for the current documents folder, opened (and its table
// created) on first use; a new folder (a new home in tests) opens anew. A
// file that opens but is no database, or a damaged one, is made again.
sqlite3 *databaseOnQueue(const QString &path)
{
    CacheQueue &queue = cacheQueue();
    if (queue.db && queue.openPath == path)
        return queue.db;
    closeOnQueue();
    Paths::ensure(QFileInfo(path).absolutePath());
    bool damaged = false;
    if (sqlite3 *db = openOnQueue(path, &damaged))
        return db;
    if (!damaged)
        return nullptr;
    moveAside(path);
    return openOnQueue(path, nullptr);
}

// A statement found the open file damaged: it is made again.
sqlite3 *healOnQueue(const QString &path)
{
    closeOnQueue();
    moveAside(path);
    return databaseOnQueue(path);
}

void shutDown()
{
    CacheQueue &queue = cacheQueue();
    std::unique_ptr<SerialWorker> worker;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.closed = true;
        worker = std::move(queue.worker);
    }
    if (worker) {
        worker->post([] { closeOnQueue(); });
        worker->finish();
    }
}

// The queue closes with the application (a read may start before it exists).
void closeWithTheApplication(CacheQueue &queue)
{
    if (!queue.closesWithApplication && queue.worker && QCoreApplication::instance()) {
        qAddPostRoutine(shutDown);
        queue.closesWithApplication = true;
    }
}

// Posts job to the database queue, behind what is queued there; dropped once
// the queue has closed with the application.
void post(std::function<void()> job)
{
    CacheQueue &queue = cacheQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.closed)
        return;
    if (!queue.worker)
        queue.worker = std::make_unique<SerialWorker>();
    closeWithTheApplication(queue);
    queue.worker->post(std::move(job));
}

// The row's blob, read through SQLite's incremental I/O: the launch reads
// only the head of a long feed.
class RowBlob
{
public:
    RowBlob(sqlite3 *db, sqlite3_int64 row)
    {
        if (sqlite().sqlite3_blob_open(db, "main", "t_totalInfo", "dict", row, 0, &m_blob) != SQLITE_OK) {
            sqlite().sqlite3_blob_close(m_blob);
            m_blob = nullptr;
        }
    }
    ~RowBlob() { sqlite().sqlite3_blob_close(m_blob); }
    RowBlob(const RowBlob &) = delete;
    RowBlob &operator=(const RowBlob &) = delete;

    bool isOpen() const { return m_blob; }
    qint64 size() const { return m_blob ? sqlite().sqlite3_blob_bytes(m_blob) : 0; }
    // length bytes from offset, or no value when they cannot be read (rc
    // says why).
    std::optional<QByteArray> read(qint64 offset, qint64 length, int *rc = nullptr) const
    {
        if (!m_blob || offset < 0 || length < 0 || offset + length > size())
            return std::nullopt;
        QByteArray bytes(length, Qt::Uninitialized);
        const int code = sqlite().sqlite3_blob_read(m_blob, bytes.data(), int(length), int(offset));
        if (rc)
            *rc = code;
        if (code != SQLITE_OK)
            return std::nullopt;
        return bytes;
    }

private:
    sqlite3_blob *m_blob = nullptr;
};

// The rowid and length of the last row (a write leaves only one), or no
// value when the table cannot be read (rc says why); a row id of 0 when it
// is empty.
std::optional<std::pair<sqlite3_int64, qint64>> lastRow(sqlite3 *db, int *rc)
{
    sqlite3_stmt *query = nullptr;
    *rc = sqlite().sqlite3_prepare_v2(db, kLastRow, -1, &query, nullptr);
    std::pair<sqlite3_int64, qint64> row{0, 0};
    if (*rc == SQLITE_OK) {
        while ((*rc = sqlite().sqlite3_step(query)) == SQLITE_ROW)
            row = {sqlite().sqlite3_column_int64(query, 0), sqlite().sqlite3_column_int64(query, 1)};
    }
    sqlite().sqlite3_finalize(query);
    if (*rc != SQLITE_DONE)
        return std::nullopt;
    return row;
}

// A list the launch's read left in the file: the last member of a feed longer
// than the head read first (the hot photos, a megabyte). It is kept as a
// private tag over where it lies, and read when the list is asked for (off
// the main thread once the first picture is on screen), from the row then
// in the file: a row of another length, or a list of another length, since
// written reads as no list at all.
namespace DeferredList {

// How much of a row the launch reads first.
constexpr qint64 kHeadBytes = 64 * 1024;
// A read waits this long for a write to end.
constexpr int kBusyMs = 250;
// Never written: a feed is archived from its dictionary, lists read.
const QCborTag kTag = QCborTag(0x5a52564b);

// The number of items an encoded array's head announces, or -1.
qint64 announcedLength(const QByteArray &encoded)
{
    QCborStreamReader reader(encoded.left(9));
    return reader.isArray() && reader.isLengthKnown() ? qint64(reader.length()) : -1;
}

bool isDeferred(const QCborValue &member)
{
    return member.isTag() && member.tag() == kTag && member.taggedValue().isMap();
}

qsizetype length(const QCborValue &member)
{
    return qsizetype(member.taggedValue().toMap().value(QStringLiteral("items")).toInteger());
}

QByteArray read(const QCborValue &member)
{
    const QCborMap where = member.taggedValue().toMap();
    const QString path = where.value(QStringLiteral("path")).toString();
    const qint64 rowBytes = where.value(QStringLiteral("rowBytes")).toInteger();
    const qint64 offset = where.value(QStringLiteral("offset")).toInteger();
    const qint64 bytes = where.value(QStringLiteral("bytes")).toInteger();
    const qint64 items = where.value(QStringLiteral("items")).toInteger();
    if (!SqliteLibrary::get())
        return QByteArray();
    sqlite3 *db = nullptr;
    QByteArray encoded;
    if (sqlite().sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                 nullptr) == SQLITE_OK) {
        sqlite().sqlite3_busy_timeout(db, kBusyMs);
        int rc = SQLITE_OK;
        const auto row = lastRow(db, &rc);
        if (row && row->first != 0 && row->second == rowBytes) {
            const RowBlob blob(db, row->first);
            const std::optional<QByteArray> read = blob.read(offset, bytes);
            if (read && announcedLength(*read) == items)
                encoded = *read;
        }
    }
    sqlite().sqlite3_close_v2(db);
    return encoded;
}

// The feed from the head of a row of rowBytes, its last member deferred; no
// value when that member is no encoded list that runs to the row's end, or
// when another member does not fit in the head.
std::optional<QCborMap> readHead(const QString &path, const QByteArray &head, qint64 rowBytes)
{
    QCborStreamReader reader(head);
    if (!reader.isMap() || !reader.isLengthKnown())
        return std::nullopt;
    const qint64 entries = qint64(reader.length());
    if (!reader.enterContainer())
        return std::nullopt;
    QCborMap feed;
    for (qint64 i = 0; i < entries; ++i) {
        const QCborValue key = QCborValue::fromCbor(reader);
        if (reader.lastError() != QCborError::NoError || !key.isString())
            return std::nullopt;
        if (i == entries - 1 && reader.isTag() && reader.toTag() == QCborTag(QCborKnownTags::EncodedCbor)) {
            if (!reader.next() || !reader.isByteArray() || !reader.isLengthKnown())
                return std::nullopt;
            // The bytes begin past the byte string's own head.
            const qint64 at = reader.currentOffset();
            const int info = quint8(head.at(at)) & 0x1f;
            const qint64 offset = at + 1 + (info < 24 ? 0 : qint64(1) << (info - 24));
            const qint64 bytes = qint64(reader.length());
            if (offset + bytes != rowBytes || offset > head.size())
                return std::nullopt;
            const qint64 items = announcedLength(head.mid(offset));
            if (items < 0)
                return std::nullopt;
            feed.insert(key, QCborValue(kTag, QCborMap{{QStringLiteral("path"), path},
                                                       {QStringLiteral("rowBytes"), rowBytes},
                                                       {QStringLiteral("offset"), offset},
                                                       {QStringLiteral("bytes"), bytes},
                                                       {QStringLiteral("items"), items}}));
            return feed;
        }
        const QCborValue value = QCborValue::fromCbor(reader);
        if (reader.lastError() != QCborError::NoError)
            return std::nullopt;
        feed.insert(key, value);
    }
    return std::nullopt;
}

} // namespace DeferredList

// The feed in the row, its last list left in the file when it lies beyond
// the head read first (a DeferredList); an earlier version's archive, or one
// whose other members do not fit in the head, is read whole.
CachedFeed readRow(const QString &path, const RowBlob &blob, int *rc)
{
    const qint64 size = blob.size();
    const std::optional<QByteArray> head = blob.read(0, qMin(size, DeferredList::kHeadBytes), rc);
    if (!head)
        return std::nullopt;
    if (size > head->size()) {
        if (std::optional<QCborMap> feed = DeferredList::readHead(path, *head, size))
            return feed;
    }
    // Read whole: the rest after the head.
    QByteArray whole = *head;
    if (size > head->size()) {
        const std::optional<QByteArray> rest = blob.read(head->size(), size - head->size(), rc);
        if (!rest)
            return std::nullopt;
        whole += *rest;
    }
    return JNFeedCacheTool::unarchiveFeed(whole);
}

CachedFeed readOnQueue(const QString &path)
{
    sqlite3 *db = databaseOnQueue(path);
    if (!db)
        return std::nullopt;
    int rc = SQLITE_OK;
    CachedFeed result;
    if (const auto row = lastRow(db, &rc)) {
        if (row->first == 0)
            return QCborMap();
        const RowBlob blob(db, row->first);
        if (blob.isOpen())
            result = readRow(path, blob, &rc);
        else
            rc = sqlite().sqlite3_errcode(db);
        if (result)
            return result;
    }
    // Damaged beyond its schema: nothing is cached until the next feed.
    if (isDamage(rc) && healOnQueue(path))
        return QCborMap();
    return std::nullopt;
}

// The feed read ahead for path, else read now; either way nothing is kept
// ahead any more.
CachedFeed takeOrReadOnQueue(const QString &path)
{
    std::optional<ReadAhead> ahead;
    ahead.swap(cacheQueue().readAhead);
    if (ahead && ahead->path == path)
        return std::move(ahead->feed);
    return readOnQueue(path);
}
} // namespace

QString JNFeedCacheTool::databasePath()
{
    return QDir(Paths::documents()).filePath(QStringLiteral("totalInfo.sqlite"));
}

QByteArray JNFeedCacheTool::archive(const QVariantMap &dictionary)
{
    // A CBOR map whose lists are each one encoded item: reading the feed back
    // leaves every list unparsed until it is asked for, so the square draws
    // its first picture without parsing thousands of hot photos.
    // The lists come last, the longest at the very end: the launch reads the
    // file up to that one and leaves it where it is until it is asked for.
    QCborMap feed;
    std::vector<std::pair<QString, QByteArray>> lists;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        if (it->typeId() == QMetaType::QVariantList)
            lists.emplace_back(it.key(), QCborValue::fromVariant(*it).toCbor());
        else
            feed.insert(it.key(), QCborValue::fromVariant(*it));
    }
    std::stable_sort(lists.begin(), lists.end(),
                     [](const auto &a, const auto &b) { return a.second.size() < b.second.size(); });
    for (const auto &[name, encoded] : lists)
        feed.insert(name, QCborValue(QCborKnownTags::EncodedCbor, encoded));
    return feed.toCborValue().toCbor();
}

bool JNFeedCacheTool::isList(const QCborValue &member)
{
    return member.isArray() || (member.tag() == QCborKnownTags::EncodedCbor && member.taggedValue().isByteArray()) ||
           DeferredList::isDeferred(member);
}

QCborArray JNFeedCacheTool::list(const QCborValue &member)
{
    if (member.isArray())
        return member.toArray();
    if (DeferredList::isDeferred(member))
        return QCborValue::fromCbor(DeferredList::read(member)).toArray();
    if (!isList(member))
        return QCborArray();
    return QCborValue::fromCbor(member.taggedValue().toByteArray()).toArray();
}

qsizetype JNFeedCacheTool::listLength(const QCborValue &member)
{
    if (member.isArray())
        return member.toArray().size();
    if (DeferredList::isDeferred(member))
        return DeferredList::length(member);
    if (!isList(member))
        return 0;
    // The array's head says how long it is; its items stay unread, and the
    // encoded list (a megabyte for the hot photos) is not copied to read it.
    HeadDevice device;
    QCborStreamWriter writer(&device);
    member.taggedValue().toCbor(writer);
    const QByteArray head = device.head();
    // Past the byte string's own head (its length in 0 to 8 more bytes).
    const int info = head.isEmpty() ? 31 : quint8(head.front()) & 0x1f;
    if (info < 28) {
        const int skip = 1 + (info < 24 ? 0 : 1 << (info - 24));
        QCborStreamReader reader(head.mid(skip));
        if (reader.isArray() && reader.isLengthKnown())
            return qsizetype(reader.length());
    }
    return list(member).size();
}

std::optional<QCborMap> JNFeedCacheTool::unarchiveFeed(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    // A CBOR map begins with major type 5 (0xa0-0xbf); an earlier version's
    // data-stream archive with its entry count, whose first byte is 0 for any
    // feed.
    if ((quint8(bytes.front()) & 0xe0) == 0xa0) {
        QCborParserError error;
        const QCborValue value = QCborValue::fromCbor(bytes, &error);
        if (error.error != QCborError::NoError || !value.isMap())
            return std::nullopt;
        return value.toMap();
    }
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    QVariantMap dictionary;
    in >> dictionary;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return QCborMap::fromVariantMap(dictionary);
}

QVariantMap JNFeedCacheTool::toDictionary(const QCborMap &feed)
{
    QVariantMap dictionary;
    for (auto it = feed.cbegin(); it != feed.cend(); ++it) {
        const QCborValue value = it.value();
        dictionary.insert(it.key().toString(),
                          value.isTag() && isList(value) ? list(value).toVariantList() : value.toVariant());
    }
    return dictionary;
}

std::optional<QVariantMap> JNFeedCacheTool::unarchive(const QByteArray &bytes)
{
    const std::optional<QCborMap> feed = unarchiveFeed(bytes);
    return feed ? std::optional<QVariantMap>(toDictionary(*feed)) : std::nullopt;
}

void JNFeedCacheTool::addTotalInfo(const QVariantMap &dictionary)
{
    const QString path = databasePath();
    post([path, dictionary] {
        // A read started ahead of this write would no longer be the cache.
        cacheQueue().readAhead.reset();
        const QByteArray bytes = archive(dictionary);
        sqlite3 *db = databaseOnQueue(path);
        for (int attempt = 0; db && attempt < 2; ++attempt) {
            // One transaction: a failed insert must not leave the table empty.
            bool damaged = false;
            const bool transaction = exec(db, "begin;", nullptr, &damaged);
            exec(db, kDrop, nullptr, &damaged);
            exec(db, kCreate, nullptr, &damaged);
            const bool inserted = exec(db, kInsert, &bytes, &damaged);
            if (transaction)
                exec(db, inserted ? "commit;" : "rollback;");
            if (inserted || !damaged)
                return;
            db = healOnQueue(path);
        }
    });
}

void JNFeedCacheTool::getCache(QObject *context, DictionaryAnswer answer)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    const QString path = databasePath();
    post([path, guard = QPointer<QObject>(context), answer = std::move(answer)]() mutable {
        // The whole dictionary is made here, off the main thread.
        const CachedFeed feed = takeOrReadOnQueue(path);
        std::optional<QVariantMap> dictionary = feed ? std::optional<QVariantMap>(toDictionary(*feed)) : std::nullopt;
        runOnMainThread(guard,
                        [answer = std::move(answer), dictionary = std::move(dictionary)] { answer(dictionary); });
    });
}

void JNFeedCacheTool::getCachedFeed(QObject *context, FeedAnswer answer)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    const QString path = databasePath();
    post([path, guard = QPointer<QObject>(context), answer = std::move(answer)]() mutable {
        CachedFeed feed = takeOrReadOnQueue(path);
        runOnMainThread(guard, [answer = std::move(answer), feed = std::move(feed)] { answer(feed); });
    });
}

void JNFeedCacheTool::prefetchCache()
{
    const QString path = databasePath();
    post([path] {
        // Already read ahead, when the launch asks twice.
        std::optional<ReadAhead> &ahead = cacheQueue().readAhead;
        if (!ahead || ahead->path != path)
            ahead = ReadAhead{path, readOnQueue(path)};
    });
}

void JNFeedCacheTool::runOnQueueForTesting(std::function<void()> job)
{
    post(std::move(job));
}
