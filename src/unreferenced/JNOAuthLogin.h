#pragma once

#include "JNAccount.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

// The login's protocol, apart from any screen: the authorisation address of
// the external account service (with a fresh random state and a PKCE
// challenge), the decision on each navigation of the login page, and the code
// exchange at the community server. Only a navigation to the configured
// redirect address is the service's answer; its "state" must be ours and its
// "code" parameter is taken exactly. Only a reply with the success code and a
// token is an account.
class JNOAuthLogin : public QObject
{
    Q_OBJECT
public:
    enum class Navigation { Load, Refuse };

    struct RedirectCheck
    {
        enum Kind { NotRedirect, Accepted, Rejected };
        Kind kind = NotRedirect;
        QString code;   // when accepted
        QString reason; // when rejected
    };

    explicit JNOAuthLogin(QObject *parent = nullptr);
    ~JNOAuthLogin() override;

    // The redirect address the service sends its answer to.
    static QUrl redirectAddress();
    // The community server's login address (always HTTPS away from loopback).
    static QUrl loginAddress();
    // http becomes https, except for a loopback host (the tests' servers).
    static QUrl secured(const QUrl &url);
    // Whether url is the redirect address and, if so, whether it is a good answer.
    static RedirectCheck checkRedirect(const QUrl &url, const QUrl &redirect, const QString &expectedState);
    // The PKCE challenge of a verifier (S256).
    static QString challengeFor(const QString &verifier);

    // A new authorisation address; invalid when the service is not configured.
    QUrl start();
    QString state() const { return m_state; }
    QString codeVerifier() const { return m_verifier; }
    bool isExchanging() const { return m_exchanging; }

    // Decides one navigation of the login page; the redirect is never loaded.
    Navigation navigationRequested(const QUrl &url);

Q_SIGNALS:
    // The account from a good reply, with its picture when there is one.
    void succeeded(const JNAccount &account);
    void failed(const QString &reason);

private:
    void exchange(const QString &code);
    void replied(bool ok, const QVariant &json, const QString &error);

    QString m_state;
    QString m_verifier;
    bool m_exchanging = false;
    bool m_done = false;
};
