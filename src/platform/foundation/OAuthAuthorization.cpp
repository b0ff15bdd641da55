/*
 * Gets the builder function from the OAuth module through PluginModules and calls it with the
 * request; without a builder the result is an empty QUrl.
 */
#include "OAuthAuthorization.h"

#include "PluginModules.h"

#ifndef ZORVIK_OAUTH_MODULE
#define ZORVIK_OAUTH_MODULE "libzorvik_oauth.so"
#endif

QUrl OAuthAuthorization::address(const Request &request)
{
    const auto builder = reinterpret_cast<Builder>(
        PluginModules::load(PluginModules::folders(), {QString::fromUtf8(ZORVIK_OAUTH_MODULE), kVersionSymbol,
                                                       kInterfaceVersion, kBuilderSymbol}));
    return builder ? builder(request) : QUrl();
}
