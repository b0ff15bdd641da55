/*
 * Gets the movie engine's factory function from its module through PluginModules, passing the
 * interface version along, and gives the caller ownership of the backend it makes.
 */
#include "MovieBackend.h"

#include "PluginModules.h"

#ifndef ZORVIK_MOVIE_MODULE
#define ZORVIK_MOVIE_MODULE "libzorvik_multimedia.so"
#endif

std::unique_ptr<MovieBackend> MovieBackend::create(Handlers handlers)
{
    const auto factory = reinterpret_cast<Factory>(
        PluginModules::load(PluginModules::folders(), {QString::fromUtf8(ZORVIK_MOVIE_MODULE), kVersionSymbol,
                                                       kInterfaceVersion, kFactorySymbol}));
    if (!factory)
        return nullptr;
    return std::unique_ptr<MovieBackend>(factory(handlers));
}
