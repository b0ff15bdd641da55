#include "JNAccountTool.h"

#include "BoundedDataStream.h"
#include "Logging.h"
#include "OwnFiles.h"
#include "Paths.h"
#include "SecretStore.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <memory>

namespace {
const QString kArchiveClass = QStringLiteral("JNAccount");
constexpr qint32 kArchiveVersion = 1;
// A few texts and the user's picture as PNG; an archive larger than the
// stream reader's bound is not one.
constexpr qint64 kMaxArchiveBytes = BoundedDataStream::kMaxBytes;
const QString kWhat = QStringLiteral("account record");

// Writes both secrets; done gets whether both were kept.
void writeSecrets(const JNAccount &account, QObject *context, std::function<void(bool)> done)
{
    struct Pending
    {
        int left = 2;
        bool ok = true;
        std::function<void(bool)> done;
    };
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    auto finished = [pending](bool ok) {
        pending->ok = pending->ok && ok;
        if (--pending->left == 0 && pending->done)
            pending->done(pending->ok);
    };
    SecretStore &store = SecretStore::shared();
    const QList<std::pair<QString, QString>> secrets = {{JNAccountTool::kTokenKey, account.token},
                                                        {JNAccountTool::kMacKeyKey, account.macKey}};
    for (const auto &[key, value] : secrets) {
        if (value.isEmpty())
            store.remove(key, context, finished);
        else
            store.write(key, value, context, finished);
    }
}
} // namespace

QString JNAccountTool::accountPath()
{
    return QDir(Paths::ensure(Paths::documents())).filePath(QStringLiteral("OauthAccount.data"));
}

std::optional<QVariantMap> JNAccountTool::readArchive()
{
    const QString path = accountPath();
    const std::optional<QByteArray> bytes = OwnFiles::read(path, kMaxArchiveBytes, lcApp, kWhat);
    if (!bytes)
        return std::nullopt;
    BoundedDataStream in(*bytes);
    QString cls;
    qint32 version = 0;
    QVariantMap fields;
    QString why;
    if (!in.read(&cls) || !in.read(&version) || !in.read(&fields))
        why = in.error();
    else if (cls != kArchiveClass || version < 1)
        why = QStringLiteral("not an account archive");
    // Moved aside: said once, and the next sign-in writes a good one.
    if (!why.isEmpty()) {
        OwnFiles::setAside(path, why, lcApp, kWhat);
        return std::nullopt;
    }
    return fields;
}

bool JNAccountTool::writeArchive(const QVariantMap &fields)
{
    // A save replaces what a link names: whatever stands there but a file of
    // ours is moved aside first.
    OwnFiles::prepare(accountPath(), kMaxArchiveBytes, lcApp, kWhat, OwnFiles::Untrusted::MoveAside);
    QSaveFile file(accountPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Account data: for the user alone, from the first byte on.
    file.setPermissions(Paths::kOwnerOnly);
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_0);
    out << kArchiveClass << kArchiveVersion << fields;
    return out.status() == QDataStream::Ok && file.commit();
}

void JNAccountTool::saveAccount(const JNAccount &account, QObject *context, std::function<void(bool)> done)
{
    // The secrets never reach the file.
    const bool archived = writeArchive(account.encode(false));
    writeSecrets(account, context, [archived, done](bool kept) {
        if (done)
            done(archived && kept);
    });
}

void JNAccountTool::accountInformation(QObject *context, std::function<void(std::optional<JNAccount>)> done)
{
    const std::optional<QVariantMap> fields = readArchive();
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    if (!fields) {
        // Later, as every answer comes.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, guarded, done] {
                if (!guarded || guard)
                    done(std::nullopt);
            },
            Qt::QueuedConnection);
        return;
    }
    const bool legacy = fields->contains(QStringLiteral("token")) || fields->contains(QStringLiteral("macKey"));
    if (legacy) {
        // An older archive: take its secrets this once, keep them only in the
        // secret store, and write the archive again without them.
        const JNAccount account = JNAccount::decode(*fields);
        QVariantMap cleaned = *fields;
        cleaned.remove(QStringLiteral("token"));
        cleaned.remove(QStringLiteral("macKey"));
        writeArchive(cleaned);
        writeSecrets(account, nullptr, nullptr);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, guarded, done, account] {
                if (!guarded || guard)
                    done(account);
            },
            Qt::QueuedConnection);
        return;
    }
    auto account = std::make_shared<JNAccount>(JNAccount::decode(*fields));
    auto left = std::make_shared<int>(2);
    auto finish = [account, left, guard, guarded, done] {
        if (--*left == 0 && (!guarded || guard))
            done(*account);
    };
    SecretStore &store = SecretStore::shared();
    store.read(kTokenKey, nullptr, [account, finish](bool found, const QString &value) {
        if (found)
            account->token = value;
        finish();
    });
    store.read(kMacKeyKey, nullptr, [account, finish](bool found, const QString &value) {
        if (found)
            account->macKey = value;
        finish();
    });
}
