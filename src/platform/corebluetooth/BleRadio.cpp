/*
 * Loads the radio module by file name, interface version and symbol names, then calls its factory;
 * the caller owns the result.
 */
#include "BleRadio.h"

#include "PluginModules.h"

#ifndef ZORVIK_BLE_RADIO_MODULE
#define ZORVIK_BLE_RADIO_MODULE "libzorvik_ble_radio.so"
#endif

std::unique_ptr<BleRadio> BleRadio::create(Handlers handlers)
{
    const auto factory = reinterpret_cast<Factory>(
        PluginModules::load(PluginModules::folders(), {QString::fromUtf8(ZORVIK_BLE_RADIO_MODULE), kVersionSymbol,
                                                       kInterfaceVersion, kFactorySymbol}));
    // No usable module: the caller must cope without a radio.
    if (!factory)
        return nullptr;
    return std::unique_ptr<BleRadio>(factory(handlers));
}
