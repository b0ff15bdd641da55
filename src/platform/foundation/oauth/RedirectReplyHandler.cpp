// The authorisation address of an OAuth 2 login, built by Qt Network
// Authorization, in a module the program loads when the first login starts.
#include "OAuthAuthorization.h"

#include <QAbstractOAuthReplyHandler>
#include <QOAuth2AuthorizationCodeFlow>

namespace {

// The flow only builds the authorisation address here: the service's answer
// arrives as a navigation of the login page, and the code goes to the
// community server's own login, not to a token endpoint.
class RedirectReplyHandler : public QAbstractOAuthReplyHandler
{
public:
    explicit RedirectReplyHandler(const QUrl &redirect, QObject *parent)
        : QAbstractOAuthReplyHandler(parent), m_redirect(redirect)
    {
    }
    QString callback() const override { return m_redirect.toString(QUrl::FullyEncoded); }
    void networkReplyFinished(QNetworkReply *) override {}

private:
    QUrl m_redirect;
};

} // namespace

extern "C" Q_DECL_EXPORT int zorvikOAuthInterfaceVersion()
{
    return OAuthAuthorization::kInterfaceVersion;
}

extern "C" Q_DECL_EXPORT QUrl zorvikOAuthAuthorizationAddress(const OAuthAuthorization::Request &request)
{
    QOAuth2AuthorizationCodeFlow flow;
    auto *handler = new RedirectReplyHandler(request.redirect, &flow);
    flow.setReplyHandler(handler);
    flow.setAuthorizationUrl(request.authorizationUrl);
    flow.setAccessTokenUrl(request.tokenUrl);
    flow.setClientIdentifier(request.clientId);
    flow.setState(request.state);
    const QString challenge = request.codeChallenge;
    flow.setModifyParametersFunction([challenge](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant> *p) {
        if (stage != QAbstractOAuth::Stage::RequestingAuthorization)
            return;
        p->remove(QStringLiteral("scope")); // none is asked for
        p->insert(QStringLiteral("code_challenge"), challenge);
        p->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    });
    QUrl address;
    QObject::connect(&flow, &QAbstractOAuth::authorizeWithBrowser, &flow,
                     [&address](const QUrl &url) { address = url; });
    flow.grant();
    return address;
}
