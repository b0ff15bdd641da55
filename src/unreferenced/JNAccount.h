#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

// The signed-in account of the external account service, as the community
// server's login answered it. token and macKey are secrets: they live in the
// secret store, never in the account's archive.
class JNAccount
{
public:
    QString macAlg;
    QString macKey;
    QString token;
    QString userCode;
    QString userId;
    QString userName;
    QImage userImg;

    // The one account of the run (main thread only).
    static JNAccount &accountS();

    // The fields by their own names; the secrets only when asked for.
    QVariantMap encode(bool withSecrets) const;
    static JNAccount decode(const QVariantMap &fields);
    // Takes the six texts of a login reply's "data" (a missing one becomes empty).
    void takeLoginData(const QVariantMap &data);

    bool operator==(const JNAccount &other) const;
};
