#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

// Damage the square's feed cache file can meet: rows an earlier version wrote
// or a damaged disk left, and things other than a file in its place. Each is
// made at the cache's path of the current home before the cache opens it.
struct CacheDamage
{
    // What is moved aside to "totalInfo.sqlite.damaged".
    enum class Aside {
        File,
        Link,
        Folder,
        Fifo,
    };

    const char *name;   // a test name: letters only
    const char *reason; // what the cache's warning says of it
    Aside aside;
    std::function<void(const QString &path)> make;
};

const std::vector<CacheDamage> &cacheDamages();

// A database outside the cache's folder (beside the documents folder) that
// some damage points at; it must never be opened.
QString outsideDatabasePath(const QString &cachePath);

// A cache file whose table holds one row with dict.
void writeCacheRow(const QString &path, const QByteArray &dict);

// Whether what stands at path (not followed) is of that kind.
bool isAsideOfKind(const QString &path, CacheDamage::Aside kind);

// The bytes of a file, or empty when there is none.
QByteArray fileBytes(const QString &path);

// Collects the warnings of the feed's logging category while it lives (any
// thread).
class FeedWarnings
{
public:
    FeedWarnings();
    ~FeedWarnings();
    FeedWarnings(const FeedWarnings &) = delete;
    FeedWarnings &operator=(const FeedWarnings &) = delete;

    QStringList messages() const;
    // Whether one warning names all of these.
    bool anyNames(const QStringList &parts) const;
};
