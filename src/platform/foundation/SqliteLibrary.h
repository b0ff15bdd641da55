#pragma once

#include <sqlite3.h>

#include <QString>

// SQLite is opened the first time the feed cache is read or written (on the
// cache's own threads), not linked into the application: loading and
// relocating it would otherwise come before main() on the launch's main
// thread. Callers include this header for SQLite's types and call through the
// table:
//
//     const SqliteLibrary *sqlite = SqliteLibrary::get();
//     if (!sqlite)
//         return fail(SqliteLibrary::error());
//     sqlite->sqlite3_step(query);
#define ZORVIK_SQLITE_FUNCTIONS(X)                                                                                     \
    X(sqlite3_bind_blob64)                                                                                             \
    X(sqlite3_close_v2)                                                                                                \
    X(sqlite3_column_blob)                                                                                             \
    X(sqlite3_column_bytes)                                                                                            \
    X(sqlite3_column_count)                                                                                            \
    X(sqlite3_column_name)                                                                                             \
    X(sqlite3_errstr)                                                                                                  \
    X(sqlite3_finalize)                                                                                                \
    X(sqlite3_limit)                                                                                                   \
    X(sqlite3_open_v2)                                                                                                 \
    X(sqlite3_prepare_v2)                                                                                              \
    X(sqlite3_step)

struct SqliteLibrary
{
#define ZORVIK_SQLITE_MEMBER(name) decltype(&::name) name = nullptr;
    ZORVIK_SQLITE_FUNCTIONS(ZORVIK_SQLITE_MEMBER)
#undef ZORVIK_SQLITE_MEMBER

    // The table, opened on the first call (any thread, once); nullptr when the
    // library or one of its functions is missing.
    static const SqliteLibrary *get();
    // Why get() returned nullptr; empty when it did not.
    static QString error();
};
