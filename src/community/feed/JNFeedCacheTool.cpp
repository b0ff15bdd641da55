#include "JNFeedCacheTool.h"

#include "FeedArchive.h"
#include "Logging.h"
#include "MainThread.h"
#include "OwnFiles.h"
#include "Paths.h"
#include "SerialWorker.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QVariant>

#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <utility>

namespace {
const char *const kCreate = "create table if not exists t_totalInfo (id integer primary key autoincrement, dict blob);";
const char *const kDrop = "drop table if exists t_totalInfo;";
const char *const kInsert = "insert into t_totalInfo (dict) values (?);";
// A row's length beyond the archive's: its header and id.
constexpr int kRowOverhead = 64;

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

// What SQLite says of a file that is no database, or a damaged one.
bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

QString sqliteError(int code)
{
    return QString::fromUtf8(sqlite3_errstr(code));
}

// Runs one statement to its end, with blob bound to its parameter when given;
// damage is set to SQLite's code when it found the file damaged.
bool exec(sqlite3 *db, const char *statement, const QByteArray *blob = nullptr, int *damage = nullptr)
{
    sqlite3_stmt *query = nullptr;
    int rc = sqlite3_prepare_v2(db, statement, -1, &query, nullptr);
    if (rc == SQLITE_OK) {
        if (blob)
            sqlite3_bind_blob64(query, 1, blob->constData(), sqlite3_uint64(blob->size()), SQLITE_STATIC);
        while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
        }
    }
    sqlite3_finalize(query);
    if (rc != SQLITE_DONE && damage && isDamage(rc))
        *damage = rc;
    return rc == SQLITE_DONE;
}

// A damaged file is moved aside, one copy kept for a look at it, so that a
// fresh one takes its place; the next good feed is cached again. Whatever
// stands there is renamed itself: a link is not followed, nor a file copied.
void moveAside(const QString &path, const QString &why)
{
    const QString aside = path + QStringLiteral(".damaged");
    qCWarning(lcFeed).noquote()
        << QStringLiteral("feed cache %1 is damaged (%2): moved aside to %3 and made again").arg(path, why, aside);
    OwnFiles::moveAside(path, aside);
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        OwnFiles::removeEntry(path + QLatin1String(suffix));
}

// Only regular files are opened as the database and its journals: anything
// else in their place is damage (a link would open another file read-write, a
// FIFO would block the queue, a directory would keep the cache shut).
void keepOnlyRegularFiles(const QString &path)
{
    if (const QString what = OwnFiles::notARegularFile(path); !what.isEmpty())
        moveAside(path, what);
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        if (const QString what = OwnFiles::notARegularFile(side); !what.isEmpty()) {
            qCWarning(lcFeed).noquote() << QStringLiteral("feed cache journal %1 is %2: removed").arg(side, what);
            OwnFiles::removeEntry(side);
        }
    }
}

void closeOnQueue()
{
    CacheQueue &queue = cacheQueue();
    if (queue.db)
        sqlite3_close_v2(queue.db);
    queue.db = nullptr;
    queue.openPath.clear();
}

sqlite3 *openOnQueue(const QString &path, int *damage)
{
    CacheQueue &queue = cacheQueue();
    // The folder's own links resolved, the file's never followed.
    const QFileInfo file(path);
    const QString folder = file.dir().canonicalPath();
    const QString opened = folder.isEmpty() ? path : QDir(folder).filePath(file.fileName());
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(opened).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                        nullptr) == SQLITE_OK &&
        exec(db, kCreate, nullptr, damage)) {
        // A row longer than an archive's bound is not even read.
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, int(FeedArchive::kMaxBytes) + kRowOverhead);
        queue.db = db;
        queue.openPath = path;
        return db;
    }
    // A damaged file is moved aside, and says so there.
    if (!damage || !*damage) {
        qCWarning(lcFeed).noquote() << QStringLiteral("feed cache %1 does not open: %2")
                                           .arg(path, db ? QString::fromUtf8(sqlite3_errmsg(db))
                                                         : QStringLiteral("out of memory"));
    }
    sqlite3_close_v2(db);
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
    keepOnlyRegularFiles(path);
    int damage = 0;
    if (sqlite3 *db = openOnQueue(path, &damage))
        return db;
    if (!damage)
        return nullptr;
    moveAside(path, sqliteError(damage));
    return openOnQueue(path, nullptr);
}

// The open file was found damaged: it is made again.
sqlite3 *healOnQueue(const QString &path, const QString &why)
{
    closeOnQueue();
    moveAside(path, why);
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

// What the read statement found: the feed of the last row, or why it gave
// none.
struct RowsRead
{
    int rc = SQLITE_OK;
    bool hasRow = false;
    CachedFeed feed;
    QString why;
};

// Runs the read statement: for every row in turn, the feed is the one
// unarchived from its "dict" (a NULL one gives none), read where SQLite holds
// it: the feed copies what it keeps.
RowsRead readRows(sqlite3 *db)
{
    RowsRead read;
    sqlite3_stmt *query = nullptr;
    read.rc = sqlite3_prepare_v2(db, JNFeedCacheTool::kReadStatement, -1, &query, nullptr);
    if (read.rc == SQLITE_OK) {
        int dict = -1;
        for (int column = 0; column < sqlite3_column_count(query); ++column) {
            if (qstrcmp(sqlite3_column_name(query, column), "dict") == 0)
                dict = column;
        }
        if (dict < 0) {
            read.rc = SQLITE_ERROR;
            read.why = QStringLiteral("its table has no column dict");
        }
        while (dict >= 0 && (read.rc = sqlite3_step(query)) == SQLITE_ROW) {
            const auto *bytes = static_cast<const char *>(sqlite3_column_blob(query, dict));
            const int size = bytes ? sqlite3_column_bytes(query, dict) : 0;
            read.hasRow = true;
            read.why.clear();
            read.feed = JNFeedCacheTool::unarchiveFeed(QByteArray::fromRawData(bytes, size), &read.why);
        }
    }
    sqlite3_finalize(query);
    if (read.rc == SQLITE_TOOBIG)
        read.why = QStringLiteral("a row longer than %1 bytes").arg(FeedArchive::kMaxBytes);
    else if (isDamage(read.rc))
        read.why = sqliteError(read.rc);
    return read;
}

CachedFeed readOnQueue(const QString &path)
{
    sqlite3 *db = databaseOnQueue(path);
    if (!db)
        return std::nullopt;
    const RowsRead read = readRows(db);
    QString why = read.why;
    if (read.rc == SQLITE_DONE && !read.hasRow)
        return QCborMap();
    if (read.rc == SQLITE_DONE) {
        if (read.feed)
            return read.feed;
        why.prepend(QStringLiteral("its row: "));
    } else if (isDamage(read.rc)) {
        // Damaged beyond its row: nothing is cached until the next feed.
        return healOnQueue(path, why) ? CachedFeed(QCborMap()) : std::nullopt;
    } else if (why.isEmpty()) {
        return std::nullopt; // busy, say: nothing damaged
    }
    // A row that cannot be read gives no feed; the file is made again, so
    // that the next start is sound even when no feed comes meanwhile.
    healOnQueue(path, why);
    return std::nullopt;
}

// What a read would refuse is not written: the feed kept before stays.
bool isWithinBounds(const QString &path, const QByteArray &archive)
{
    const QString why = FeedArchive::checkCbor(archive);
    if (!why.isEmpty())
        qCWarning(lcFeed).noquote()
            << QStringLiteral("feed not cached in %1, beyond the cache's bounds: %2").arg(path, why);
    return why.isEmpty();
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
    QCborMap feed;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        if (it->typeId() == QMetaType::QVariantList)
            feed.insert(it.key(), QCborValue(QCborKnownTags::EncodedCbor, QCborValue::fromVariant(*it).toCbor()));
        else
            feed.insert(it.key(), QCborValue::fromVariant(*it));
    }
    return feed.toCborValue().toCbor();
}

bool JNFeedCacheTool::isList(const QCborValue &member)
{
    return member.isArray() || (member.tag() == QCborKnownTags::EncodedCbor && member.taggedValue().isByteArray());
}

QCborArray JNFeedCacheTool::list(const QCborValue &member)
{
    if (member.isArray())
        return member.toArray();
    if (!isList(member))
        return QCborArray();
    return QCborValue::fromCbor(member.taggedValue().toByteArray()).toArray();
}

qsizetype JNFeedCacheTool::listLength(const QCborValue &member)
{
    if (member.isArray())
        return member.toArray().size();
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

std::optional<QCborMap> JNFeedCacheTool::unarchiveFeed(const QByteArray &bytes, QString *why)
{
    QString reason;
    if (!why)
        why = &reason;
    if (bytes.isEmpty()) {
        *why = QStringLiteral("an empty or NULL dict");
        return std::nullopt;
    }
    // A CBOR map begins with major type 5 (0xa0-0xbf); an earlier version's
    // data-stream archive with its entry count, whose first byte is 0 for any
    // feed. Either is read only within the archive's bounds.
    if ((quint8(bytes.front()) & 0xe0) == 0xa0) {
        *why = FeedArchive::checkCbor(bytes);
        if (!why->isEmpty())
            return std::nullopt;
        QCborParserError error;
        const QCborValue value = QCborValue::fromCbor(bytes, &error);
        if (error.error != QCborError::NoError || !value.isMap()) {
            *why = error.errorString();
            return std::nullopt;
        }
        return value.toMap();
    }
    const std::optional<QVariantMap> dictionary = FeedArchive::readDataStream(bytes, why);
    if (!dictionary)
        return std::nullopt;
    return QCborMap::fromVariantMap(*dictionary);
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
        if (!isWithinBounds(path, bytes))
            return;
        sqlite3 *db = databaseOnQueue(path);
        for (int attempt = 0; db && attempt < 2; ++attempt) {
            // One transaction: a failed insert must not leave the table empty.
            int damage = 0;
            const bool transaction = exec(db, "begin;", nullptr, &damage);
            exec(db, kDrop, nullptr, &damage);
            exec(db, kCreate, nullptr, &damage);
            const bool inserted = exec(db, kInsert, &bytes, &damage);
            if (transaction)
                exec(db, inserted ? "commit;" : "rollback;");
            if (inserted || !damage)
                return;
            db = healOnQueue(path, sqliteError(damage));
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
