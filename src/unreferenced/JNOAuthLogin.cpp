/*
 * Runs an authorisation code login with PKCE, without any user interface. start() makes a fresh
 * state and verifier and returns the address to open; the web page's owner then passes each
 * navigation to navigationRequested, which picks out the redirect, checks it and trades its code
 * for an account. The outcome arrives as succeeded or failed. m_exchanging and m_done together
 * make sure that only the first answer is acted on, until start() clears them for another login.
 */
#include "JNOAuthLogin.h"

#include "Endpoints.h"
#include "HttpJsonClient.h"
#include "OAuthAuthorization.h"
#include "WebAddress.h"
#include "WebImage.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {
// The generator fills whole 32-bit words, so bytes must be a multiple of 4 or the tail would stay
// uninitialised. 32 bytes give 43 characters and 48 give 64, all of which can stand in a URL
// unescaped.
QString randomText(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Makes an address with no port equal to one that names the default: https without a port and
// https with 443 both give 443. Other schemes without a port give -1.
int effectivePort(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : url.scheme() == QLatin1String("http") ? 80 : -1);
}

// A number or a null does not count as text here, even though QVariant could convert the number to
// a string.
bool textOk(const QVariant &v)
{
    return v.typeId() == QMetaType::QString && !v.toString().isEmpty();
}
} // namespace

JNOAuthLogin::JNOAuthLogin(QObject *parent) : QObject(parent) {}

JNOAuthLogin::~JNOAuthLogin() = default;

QUrl JNOAuthLogin::secured(const QUrl &url)
{
    QUrl result = url;
    if (result.scheme() == QLatin1String("http") && !WebAddress::isLoopbackHost(result.host())) {
        result.setScheme(QStringLiteral("https"));
        // An explicit port 80 belongs to plain http and would send the https request to the wrong
        // port, so it is dropped in favour of the default. Any other port is kept.
        if (result.port() == 80)
            result.setPort(-1);
    }
    return result;
}

QUrl JNOAuthLogin::redirectAddress()
{
    return QUrl(Endpoints::communityWebBase() + QStringLiteral("/auth/redirect"));
}

QUrl JNOAuthLogin::loginAddress()
{
    return secured(QUrl(Endpoints::communityApiBase() + QStringLiteral("/user/login")));
}

QString JNOAuthLogin::challengeFor(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

JNOAuthLogin::RedirectCheck JNOAuthLogin::checkRedirect(const QUrl &url, const QUrl &redirect,
                                                        const QString &expectedState)
{
    RedirectCheck check;
    // Scheme, host, port and path must all agree, and the query is left out because it carries the
    // answer. Paths are compared in encoded form, so an escaped slash does not match a real one.
    const bool same = url.isValid() && redirect.isValid() && url.scheme() == redirect.scheme() &&
                      url.host().compare(redirect.host(), Qt::CaseInsensitive) == 0 &&
                      effectivePort(url) == effectivePort(redirect) && url.userInfo().isEmpty() &&
                      url.path(QUrl::FullyEncoded) == redirect.path(QUrl::FullyEncoded);
    if (!same)
        return check;
    const QUrlQuery query(url);
    check.kind = RedirectCheck::Rejected;
    if (query.hasQueryItem(QStringLiteral("error"))) {
        check.reason = QStringLiteral("refused: ") + query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        return check;
    }
    const QStringList states = query.allQueryItemValues(QStringLiteral("state"), QUrl::FullyDecoded);
    // An empty expected state matches nothing, so no answer is accepted before start() has run. A
    // repeated state parameter is refused too, rather than picking one of its values.
    if (expectedState.isEmpty() || states.size() != 1 || states.first() != expectedState) {
        check.reason = QStringLiteral("state missing or not ours");
        return check;
    }
    const QStringList codes = query.allQueryItemValues(QStringLiteral("code"), QUrl::FullyDecoded);
    if (codes.size() != 1 || codes.first().isEmpty()) {
        check.reason = QStringLiteral("no single code");
        return check;
    }
    check.kind = RedirectCheck::Accepted;
    check.code = codes.first();
    return check;
}

QUrl JNOAuthLogin::start()
{
    const QString base = Endpoints::accountServiceBase();
    const QString clientId = Endpoints::accountClientId();
    if (base.isEmpty() || clientId.isEmpty() || !redirectAddress().isValid())
        return QUrl();
    m_done = false;
    m_exchanging = false;
    // The state comes back in the redirect and ties the answer to this login. The verifier stays
    // here until the exchange; the authorisation address carries only its SHA-256 challenge, which
    // lets the verifier prove later that both requests have the same origin.
    m_state = randomText(32);
    m_verifier = randomText(48);
    OAuthAuthorization::Request request;
    request.authorizationUrl = secured(QUrl(base + QStringLiteral("/oauth2/authorize")));
    request.tokenUrl = loginAddress();
    request.clientId = clientId;
    request.redirect = redirectAddress();
    request.state = m_state;
    request.codeChallenge = challengeFor(m_verifier);
    // Invalid when the module that builds it is missing: then no login starts.
    return OAuthAuthorization::address(request);
}

// Every navigation that is not the redirect may load. An accepted redirect starts the exchange and
// is still refused, because its address is needed only for the parameters in it.
JNOAuthLogin::Navigation JNOAuthLogin::navigationRequested(const QUrl &url)
{
    const RedirectCheck check = checkRedirect(url, redirectAddress(), m_state);
    if (check.kind == RedirectCheck::NotRedirect)
        return Navigation::Load;
    // Only the first answer counts; the redirect page itself is never loaded.
    if (m_done || m_exchanging)
        return Navigation::Refuse;
    if (check.kind == RedirectCheck::Rejected) {
        // Set before the signal, so a slot that causes another navigation already finds the login
        // closed.
        m_done = true;
        Q_EMIT failed(check.reason);
        return Navigation::Refuse;
    }
    exchange(check.code);
    return Navigation::Refuse;
}

void JNOAuthLogin::exchange(const QString &code)
{
    m_exchanging = true;
    QVariantMap parameters;
    parameters.insert(QStringLiteral("code"), code);
    parameters.insert(QStringLiteral("code_verifier"), m_verifier);
    HttpJsonClient::get(loginAddress(), parameters, {QStringLiteral("text/html")}, this,
                        [this](const HttpJsonClient::Reply &reply) { replied(reply.ok, reply.json, reply.error); });
}

void JNOAuthLogin::replied(bool ok, const QVariant &json, const QString &error)
{
    const QVariantMap reply = json.toMap();
    const QVariant code = reply.value(QStringLiteral("code"));
    const QVariantMap data = reply.value(QStringLiteral("data")).toMap();
    // The success code may arrive as text or as a number: "20000" and 20000 both read as the same
    // string. The type test keeps out values of other kinds.
    const bool success = code.toString() == QLatin1String("20000") &&
                         (code.typeId() == QMetaType::QString || code.typeId() == QMetaType::Double ||
                          code.typeId() == QMetaType::LongLong || code.typeId() == QMetaType::Int);
    if (!ok || !success || !textOk(data.value(QStringLiteral("token")))) {
        m_exchanging = false;
        m_done = true;
        // When the request itself went through, the server's answer was the problem and gets a
        // fixed reason; otherwise the transport's error text is passed on.
        Q_EMIT failed(ok ? QStringLiteral("refused by the server") : error);
        return;
    }
    JNAccount account;
    account.takeLoginData(data);
    // The picture is fetched before the account is handed on.
    WebImage::load(data.value(QStringLiteral("userImg")).toString(), this,
                   [this, account](const QImage &image) mutable {
                       account.userImg = image;
                       m_exchanging = false;
                       m_done = true;
                       Q_EMIT succeeded(account);
                   });
}
