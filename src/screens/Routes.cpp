/*
 * Keeps one process-wide table from route number to factory; create looks the route up and calls
 * what it finds.
 */
#include "Routes.h"

#include <QHash>

namespace {
QHash<int, Routes::Factory> &table()
{
    static QHash<int, Routes::Factory> t;
    return t;
}
} // namespace

namespace Routes {

void registerFactory(Route route, Factory factory)
{
    table().insert(int(route), std::move(factory));
}

bool has(Route route)
{
    return table().contains(int(route));
}

ViewController *create(Route route, const QVariantMap &args)
{
    const auto it = table().constFind(int(route));
    // Calling an empty std::function would throw, so an empty factory is treated like an unknown
    // route.
    if (it == table().constEnd() || !*it)
        return nullptr;
    return (*it)(args);
}

void clear()
{
    table().clear();
}

} // namespace Routes
