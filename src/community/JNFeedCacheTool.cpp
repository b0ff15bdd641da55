/*
 * Keeps a single dictionary in a SQLite table, stored as a blob written by QDataStream. The public
 * calls work out the path on the caller's thread, then run their database work through
 * runAndWait(), which blocks until the worker has answered. databaseOnQueue() opens the connection
 * when needed and keeps it for later calls with the same path. When the application object goes
 * down, shutDown() closes the connection on the worker, and later calls get their fallback value.
 */
#include "JNFeedCacheTool.h"

#include "Paths.h"
#include "SerialWorker.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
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
    // Guards worker and closed, which callers on different threads share; openPath is left out of
    // it.
    std::mutex mutex;
    std::unique_ptr<SerialWorker> worker;
    bool closed = false;
    // Touched on the queue's thread only.
    QString openPath;
};

CacheQueue &cacheQueue()
{
    // Allocated once and not deleted, so a call made during static destruction still finds the
    // mutex and the closed flag.
    static CacheQueue *queue = new CacheQueue();
    return *queue;
}

bool exec(QSqlDatabase &db, const QString &statement, const QVariant &bound = QVariant())
{
    QSqlQuery query(db);
    if (!query.prepare(statement))
        return false;
    // An invalid QVariant, the default, stands for a statement without a parameter.
    if (bound.isValid())
        query.bindValue(0, bound);
    return query.exec();
}

void closeOnQueue()
{
    CacheQueue &queue = cacheQueue();
    if (queue.openPath.isEmpty())
        return;
    {
        // The inner block makes the handle go out of scope before removeDatabase(), since Qt
        // requires that no QSqlDatabase object still uses a connection being removed.
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
    queue.openPath.clear();
}

// The connection for the current documents folder, opened (and its table
// created) on first use; a new folder (a new home in tests) opens anew.
std::optional<QSqlDatabase> databaseOnQueue(const QString &path)
{
    CacheQueue &queue = cacheQueue();
    if (queue.openPath == path)
        return QSqlDatabase::database(kConnection, false);
    closeOnQueue();
    // SQLite creates a missing file but not a missing folder, so the folder comes first.
    Paths::ensure(QFileInfo(path).absolutePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(path);
        if (db.open() && exec(db, kCreate)) {
            // Set only after both opening and creating the table worked. After a failure it stays
            // empty, and the next call tries again from the start.
            queue.openPath = path;
            return db;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
    return std::nullopt;
}

void shutDown()
{
    CacheQueue &queue = cacheQueue();
    std::unique_ptr<SerialWorker> worker;
    {
        // Closing and taking the worker happen under the lock that runAndWait() posts under, so no
        // job can be posted behind the closing one.
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.closed = true;
        worker = std::move(queue.worker);
    }
    if (worker) {
        // Posted and not called directly, because the connection belongs to the worker's thread.
        worker->post([] { closeOnQueue(); });
        worker->finish();
    }
}

// Runs job on the database queue and waits for its answer; fallback when the
// queue has been shut down with the application.
template <typename T> T runAndWait(std::function<T()> job, T fallback)
{
    CacheQueue &queue = cacheQueue();
    std::promise<T> promise;
    std::future<T> answer = promise.get_future();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        if (queue.closed)
            return fallback;
        if (!queue.worker) {
            queue.worker = std::make_unique<SerialWorker>();
            // Registered together with the worker, so it runs once, when the QCoreApplication is
            // destroyed.
            if (QCoreApplication::instance())
                qAddPostRoutine(shutDown);
        }
        // The job refers to locals of this function, which stay alive because get() blocks until
        // the promise is set. For the same reason this must not be called from the queue itself:
        // it would wait for a job that cannot start.
        queue.worker->post([&promise, &job] { promise.set_value(job()); });
    }
    return answer.get();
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
    // Pins the format, so blobs stay readable under a later Qt. unarchive() has to use the same
    // version.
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
    // Bytes left over after the dictionary count as damage, just like a read error.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return dictionary;
}

void JNFeedCacheTool::addTotalInfo(const QVariantMap &dictionary)
{
    const QString path = databasePath();
    const QByteArray bytes = archive(dictionary);
    runAndWait<bool>(
        [&path, &bytes] {
            std::optional<QSqlDatabase> db = databaseOnQueue(path);
            if (!db)
                return false;
            // One transaction: a failed insert must not leave the table empty.
            const bool transaction = db->transaction();
            // Dropping and recreating the table leaves one row after the insert. SQLite includes
            // both steps in the transaction, so a rollback brings the old table and its row back.
            exec(*db, kDrop);
            exec(*db, kCreate);
            const bool inserted = exec(*db, kInsert, bytes);
            if (transaction) {
                if (inserted)
                    db->commit();
                else
                    db->rollback();
            }
            return inserted;
        },
        false);
}

std::optional<QVariantMap> JNFeedCacheTool::getCache()
{
    const QString path = databasePath();
    return runAndWait<std::optional<QVariantMap>>(
        [&path]() -> std::optional<QVariantMap> {
            std::optional<QSqlDatabase> db = databaseOnQueue(path);
            if (!db)
                return std::nullopt;
            QSqlQuery query(*db);
            query.setForwardOnly(true);
            if (!query.prepare(kSelect) || !query.exec())
                return std::nullopt;
            // The last row wins (a write leaves only one).
            std::optional<QVariantMap> result = QVariantMap();
            // Without rows the result stays an empty dictionary; no value at all means the
            // database could not be read or the last blob could not be decoded.
            while (query.next())
                result = unarchive(query.value(QStringLiteral("dict")).toByteArray());
            return result;
        },
        std::nullopt);
}
