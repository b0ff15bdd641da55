/*
 * Loads the network module on the first shared() call and keeps the outcome, backend or failure,
 * for the rest of the run. isLoaded() reads the same record without starting a load.
 */
#include "NetworkBackend.h"

#include "Logging.h"
#include "PluginModules.h"

#ifndef ZORVIK_NETWORK_MODULE
#define ZORVIK_NETWORK_MODULE "libzorvik_network.so"
#endif

namespace {
struct Loaded
{
    // Tells a failed load from one not yet tried, as backend is null in both.
    bool tried = false;
    NetworkBackend *backend = nullptr;
};

Loaded &loaded()
{
    static Loaded state;
    return state;
}
} // namespace

NetworkBackend *NetworkBackend::shared()
{
    Loaded &state = loaded();
    if (!state.tried) {
        // Set whatever the outcome, so a failed load is not repeated and its warning appears once.
        state.tried = true;
        const auto factory = reinterpret_cast<Factory>(
            PluginModules::load(PluginModules::folders(), {QString::fromUtf8(ZORVIK_NETWORK_MODULE), kVersionSymbol,
                                                           kInterfaceVersion, kFactorySymbol}));
        // Lives for the run, as the module does.
        state.backend = factory ? factory() : nullptr;
        if (!state.backend)
            qCWarning(lcNetwork) << "no network: the network module could not be loaded";
    }
    return state.backend;
}

bool NetworkBackend::isLoaded()
{
    return loaded().backend != nullptr;
}
