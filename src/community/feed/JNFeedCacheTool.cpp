#include "JNFeedCacheTool.h"

#include "Paths.h"
#include "SerialWorker.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <future>
#include <memory>
#include <mutex>

namespace {
const QString kConnection = QStringLiteral("totalInfo");
const QString kCreate =
    QStringLiteral("create table if not exists t_totalInfo (id integer primary key autoincrement, dict blob);");
const QString kDrop = QStringLiteral("drop table if exists t_totalInfo;");
const QString kInsert = QStringLiteral("insert into t_totalInfo (dict) values (?);");
const QString kSelect = QStringLiteral("select * from t_totalInfo;");

// The one serial database queue of the process. Its connection lives on the
// queue's thread (Qt SQL connections belong to the thread that made them).
struct CacheQueue
{
    std::mutex mutex;
    std::unique_ptr<SerialWorker> worker;
    bool closed = false;
    // Touched on the queue's thread only.
    QString openPath;
};

CacheQueue &cacheQueue()
{
    static CacheQueue *queue = new CacheQueue();
    return *queue;
}

// What SQLite says of a file that is no database, or a damaged one.
bool isDamage(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    const QString text = error.databaseText();
    return code == QLatin1String("26") || code == QLatin1String("11") ||
           text.contains(QLatin1String("not a database")) || text.contains(QLatin1String("malformed"));
}

bool exec(QSqlDatabase &db, const QString &statement, const QVariant &bound = QVariant(), bool *damaged = nullptr)
{
    QSqlQuery query(db);
    bool ok = query.prepare(statement);
    if (ok) {
        if (bound.isValid())
            query.bindValue(0, bound);
        ok = query.exec();
    }
    if (!ok && damaged && isDamage(query.lastError()))
        *damaged = true;
    return ok;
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
    if (queue.openPath.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
    queue.openPath.clear();
}

std::optional<QSqlDatabase> openOnQueue(const QString &path, bool *damaged)
{
    CacheQueue &queue = cacheQueue();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(path);
        if (db.open() && exec(db, kCreate, QVariant(), damaged)) {
            queue.openPath = path;
            return db;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
    return std::nullopt;
}

// The connection for the current documents folder, opened (and its table
// created) on first use; a new folder (a new home in tests) opens anew. A
// file that opens but is no database, or a damaged one, is made again.
std::optional<QSqlDatabase> databaseOnQueue(const QString &path)
{
    CacheQueue &queue = cacheQueue();
    if (queue.openPath == path)
        return QSqlDatabase::database(kConnection, false);
    closeOnQueue();
    Paths::ensure(QFileInfo(path).absolutePath());
    bool damaged = false;
    std::optional<QSqlDatabase> db = openOnQueue(path, &damaged);
    if (db || !damaged)
        return db;
    moveAside(path);
    return openOnQueue(path, nullptr);
}

// A statement found the open file damaged: it is made again.
std::optional<QSqlDatabase> healOnQueue(const QString &path)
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

// Posts job to the database queue; its answer comes through the future
// (fallback at once when the queue has been shut down with the application).
template <typename T> std::future<T> post(std::function<T()> job, T fallback)
{
    CacheQueue &queue = cacheQueue();
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> answer = promise->get_future();
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.closed) {
        promise->set_value(std::move(fallback));
        return answer;
    }
    if (!queue.worker) {
        queue.worker = std::make_unique<SerialWorker>();
        if (QCoreApplication::instance())
            qAddPostRoutine(shutDown);
    }
    queue.worker->post([promise, job = std::move(job)] { promise->set_value(job()); });
    return answer;
}

// Runs job on the database queue and waits for its answer.
template <typename T> T runAndWait(std::function<T()> job, T fallback)
{
    return post<T>(std::move(job), std::move(fallback)).get();
}

using CachedFeed = std::optional<QVariantMap>;

CachedFeed readOnQueue(const QString &path)
{
    std::optional<QSqlDatabase> db = databaseOnQueue(path);
    if (!db)
        return std::nullopt;
    bool damaged = false;
    {
        QSqlQuery query(*db);
        query.setForwardOnly(true);
        if (query.prepare(kSelect) && query.exec()) {
            // The last row wins (a write leaves only one).
            CachedFeed result = QVariantMap();
            while (query.next())
                result = JNFeedCacheTool::unarchive(query.value(QStringLiteral("dict")).toByteArray());
            return result;
        }
        damaged = isDamage(query.lastError());
    }
    db.reset(); // no handle stays on the connection that is closed
    // Damaged beyond its schema: nothing is cached until the next feed.
    if (damaged && healOnQueue(path))
        return QVariantMap();
    return std::nullopt;
}

// A read started ahead by prefetchCache(), for the next getCache() of the same file.
struct Prefetch
{
    std::mutex mutex;
    QString path;
    std::optional<std::future<CachedFeed>> answer;
};

Prefetch &prefetched()
{
    static Prefetch prefetch;
    return prefetch;
}

void dropPrefetch()
{
    Prefetch &prefetch = prefetched();
    std::lock_guard<std::mutex> lock(prefetch.mutex);
    prefetch.answer.reset();
}
} // namespace

QString JNFeedCacheTool::databasePath()
{
    return QDir(Paths::documents()).filePath(QStringLiteral("totalInfo.sqlite"));
}

QByteArray JNFeedCacheTool::archive(const QVariantMap &dictionary)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << dictionary;
    return bytes;
}

std::optional<QVariantMap> JNFeedCacheTool::unarchive(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    QVariantMap dictionary;
    in >> dictionary;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return dictionary;
}

void JNFeedCacheTool::addTotalInfo(const QVariantMap &dictionary)
{
    // A read started ahead of this write would no longer be the cache.
    dropPrefetch();
    const QString path = databasePath();
    const QByteArray bytes = archive(dictionary);
    runAndWait<bool>(
        [&path, &bytes] {
            std::optional<QSqlDatabase> db = databaseOnQueue(path);
            for (int attempt = 0; db && attempt < 2; ++attempt) {
                // One transaction: a failed insert must not leave the table empty.
                const bool transaction = db->transaction();
                bool damaged = false;
                exec(*db, kDrop, QVariant(), &damaged);
                exec(*db, kCreate, QVariant(), &damaged);
                const bool inserted = exec(*db, kInsert, bytes, &damaged);
                if (transaction) {
                    if (inserted)
                        db->commit();
                    else
                        db->rollback();
                }
                if (inserted || !damaged)
                    return inserted;
                db.reset(); // no handle stays on the connection that is closed
                db = healOnQueue(path);
            }
            return false;
        },
        false);
}

std::optional<QVariantMap> JNFeedCacheTool::getCache()
{
    const QString path = databasePath();
    {
        Prefetch &prefetch = prefetched();
        std::unique_lock<std::mutex> lock(prefetch.mutex);
        if (prefetch.answer && prefetch.path == path) {
            std::future<CachedFeed> answer = std::move(*prefetch.answer);
            prefetch.answer.reset();
            lock.unlock();
            return answer.get();
        }
    }
    return runAndWait<CachedFeed>([path] { return readOnQueue(path); }, std::nullopt);
}

void JNFeedCacheTool::prefetchCache()
{
    const QString path = databasePath();
    std::future<CachedFeed> answer = post<CachedFeed>([path] { return readOnQueue(path); }, std::nullopt);
    Prefetch &prefetch = prefetched();
    std::lock_guard<std::mutex> lock(prefetch.mutex);
    prefetch.path = path;
    prefetch.answer = std::move(answer);
}
