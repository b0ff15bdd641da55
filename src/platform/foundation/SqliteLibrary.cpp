/*
 * Opens SQLite at run time and fills the table of function pointers. get() and error() read the
 * same cached result, so a failed opening is not tried again.
 */
#include "SqliteLibrary.h"

#include "LazyLibrary.h"

namespace {

struct Loaded
{
    SqliteLibrary table;
    QString error;
    bool ok = false;
};

const Loaded &loaded()
{
    static const Loaded result = [] {
        Loaded l;
        // libsqlite3.so.0: the soname's version has stayed 0 through SQLite 3.
        LazyLibrary library({{QStringLiteral("sqlite3"), 0}});
        l.ok = library.open();
// The && stops resolving at the first missing function, and one missing function fails the whole
// table.
#define ZORVIK_SQLITE_RESOLVE(name) l.ok = l.ok && library.resolve(#name, l.table.name);
        ZORVIK_SQLITE_FUNCTIONS(ZORVIK_SQLITE_RESOLVE)
#undef ZORVIK_SQLITE_RESOLVE
        l.error = l.ok ? QString() : library.error();
        return l;
    }();
    return result;
}

} // namespace

const SqliteLibrary *SqliteLibrary::get()
{
    const Loaded &l = loaded();
    return l.ok ? &l.table : nullptr;
}

QString SqliteLibrary::error()
{
    return loaded().error;
}
