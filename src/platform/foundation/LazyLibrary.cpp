/*
 * Opens a list of shared libraries at run time and looks up functions in them by name. open() must
 * come before find(), which searches only the libraries loaded so far.
 */
#include "LazyLibrary.h"

#include <QLibrary>

LazyLibrary::LazyLibrary(std::vector<Name> names) : m_names(std::move(names)) {}

// Destroying a QLibrary does not unload it: what was opened stays usable.
LazyLibrary::~LazyLibrary() = default;

// Stops at the first library that fails; those loaded before it stay in the list and remain
// searchable.
bool LazyLibrary::open()
{
    for (const Name &name : m_names) {
        auto library = std::make_unique<QLibrary>(name.name, name.major);
        if (!library->load()) {
            m_error = library->errorString();
            return false;
        }
        m_libraries.push_back(std::move(library));
    }
    return true;
}

QFunctionPointer LazyLibrary::find(const char *symbol)
{
    for (const auto &library : m_libraries) {
        if (const QFunctionPointer function = library->resolve(symbol))
            return function;
    }
    // An earlier error is kept, so a failed open() is not hidden by the missing symbols that
    // follow.
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1 not found in %2")
                      .arg(QString::fromLatin1(symbol),
                           m_libraries.empty() ? QStringLiteral("no library") : m_libraries.back()->fileName());
    return nullptr;
}
