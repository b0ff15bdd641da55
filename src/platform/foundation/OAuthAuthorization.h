#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The address that starts an OAuth 2 authorisation (the authorisation-code
// flow with a PKCE challenge). Qt Network Authorization builds it, in a module
// of its own that is loaded when the first login starts, so the program starts
// without that library.
//
// The module implements the builder: this header stays free of Qt's
// meta-object system and of out-of-line members, so the module needs nothing
// from the program.
class OAuthAuthorization
{
public:
    struct Request
    {
        QUrl authorizationUrl;
        // The flow wants one before it builds anything; nothing is posted to it here.
        QUrl tokenUrl;
        QString clientId;
        QUrl redirect;
        QString state;
        QString codeChallenge; // S256
    };

    // The module's entry points (extern "C"): its build of this interface, and
    // the builder.
    static constexpr int kInterfaceVersion = 1;
    using Builder = QUrl (*)(const Request &request);
    static constexpr const char *kVersionSymbol = "zorvikOAuthInterfaceVersion";
    static constexpr const char *kBuilderSymbol = "zorvikOAuthAuthorizationAddress";

    // The address; an invalid one when the module cannot be loaded. Main thread.
    static QUrl address(const Request &request);
};
