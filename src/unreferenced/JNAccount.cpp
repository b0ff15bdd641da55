/*
 * Holds the account's fields and converts them to and from a map, and fills them from a login
 * reply. encode and decode use the same key names, so a map written by one can be read by the
 * other; without the secrets it decodes to an account whose macKey and token are empty.
 * takeLoginData replaces the six texts and leaves the picture as it was.
 */
#include "JNAccount.h"

#include <QBuffer>

JNAccount &JNAccount::accountS()
{
    // Created on the first call; callers share it by reference.
    static JNAccount account;
    return account;
}

QVariantMap JNAccount::encode(bool withSecrets) const
{
    QVariantMap fields;
    fields.insert(QStringLiteral("macAlg"), macAlg);
    fields.insert(QStringLiteral("userCode"), userCode);
    fields.insert(QStringLiteral("userId"), userId);
    fields.insert(QStringLiteral("userName"), userName);
    // A null picture gets no key at all, and decode then leaves userImg null.
    if (!userImg.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        userImg.save(&buffer, "PNG");
        fields.insert(QStringLiteral("userImg"), png);
    }
    if (withSecrets) {
        fields.insert(QStringLiteral("macKey"), macKey);
        fields.insert(QStringLiteral("token"), token);
    }
    return fields;
}

JNAccount JNAccount::decode(const QVariantMap &fields)
{
    JNAccount account;
    account.macAlg = fields.value(QStringLiteral("macAlg")).toString();
    account.macKey = fields.value(QStringLiteral("macKey")).toString();
    account.token = fields.value(QStringLiteral("token")).toString();
    account.userCode = fields.value(QStringLiteral("userCode")).toString();
    account.userId = fields.value(QStringLiteral("userId")).toString();
    account.userName = fields.value(QStringLiteral("userName")).toString();
    const QByteArray png = fields.value(QStringLiteral("userImg")).toByteArray();
    if (!png.isEmpty())
        account.userImg.loadFromData(png, "PNG");
    return account;
}

void JNAccount::takeLoginData(const QVariantMap &data)
{
    auto text = [&data](const char *key) {
        // The number 42 becomes the text "42", while true, null or an object gives an empty text.
        const QVariant value = data.value(QString::fromLatin1(key));
        // Numbers are the server's ids written without quotes; anything else is no text.
        return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Double ||
                       value.typeId() == QMetaType::LongLong
                   ? value.toString()
                   : QString();
    };
    macAlg = text("macAlg");
    macKey = text("macKey");
    token = text("token");
    userCode = text("userCode");
    userId = text("userId");
    userName = text("userName");
}

bool JNAccount::operator==(const JNAccount &o) const
{
    // QImage compares contents, so pictures loaded separately can still be equal.
    return macAlg == o.macAlg && macKey == o.macKey && token == o.token && userCode == o.userCode &&
           userId == o.userId && userName == o.userName && userImg == o.userImg;
}
