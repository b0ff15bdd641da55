/*
 * Holds the sharing keys, matches incoming URLs against callback schemes built from them, and
 * passes shares to an installed presenter. The connect methods store a service's keys and add its
 * name, skipping incomplete ones. A share needs both a key and a presenter, or its handler gets
 * Fail. One mutex guards the fields; it is not recursive, so a method must release it before
 * calling another that locks.
 */
#include "ShareService.h"

#include "Endpoints.h"

#include <QMutexLocker>

ShareService &ShareService::shared()
{
    static ShareService service;
    return service;
}

void ShareService::registerApp(const QString &appKey)
{
    QMutexLocker lock(&m_mutex);
    m_appKey = appKey;
}

void ShareService::connectQQ(const QString &appId)
{
    if (appId.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_qqAppId = appId;
    m_services.push_back(QStringLiteral("QQ"));
}

void ShareService::connectWeChat(const QString &appId)
{
    if (appId.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_weChatAppId = appId;
    m_services.push_back(QStringLiteral("WeChat"));
}

void ShareService::connectSinaWeibo(const QString &appKey, const QString &appSecret, const QString &)
{
    // Key and secret are stored together or not at all, so hasKeyFor() needs to look only at the
    // key.
    if (appKey.isEmpty() || appSecret.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_weiboKey = appKey;
    m_weiboSecret = appSecret;
    m_services.push_back(QStringLiteral("SinaWeibo"));
}

void ShareService::connectQZone(const QString &appKey, const QString &appSecret)
{
    if (appKey.isEmpty() || appSecret.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_qzoneKey = appKey;
    m_qzoneSecret = appSecret;
    m_services.push_back(QStringLiteral("QZone"));
}

void ShareService::registerFromSettings()
{
    // An empty result makes the connect methods below skip that service.
    auto key = [](const char *name) { return Endpoints::setting(QString::fromLatin1(name), QString()); };
    registerApp(key("share_app_key"));
    const QString qq = key("qq_app_id");
    connectQQ(qq);
    connectWeChat(key("wechat_app_id"));
    connectSinaWeibo(key("weibo_app_key"), key("weibo_app_secret"), QString());
    // QZone takes the QQ app id as its key, so without that id both services are left out.
    connectQZone(qq, key("qzone_app_secret"));
}

bool ShareService::isRegistered() const
{
    QMutexLocker lock(&m_mutex);
    return !m_appKey.isEmpty();
}

QStringList ShareService::connectedServices() const
{
    QMutexLocker lock(&m_mutex);
    return m_services;
}

bool ShareService::hasKeyFor(Platform platform) const
{
    QMutexLocker lock(&m_mutex);
    switch (platform) {
    case QQ:
        return !m_qqAppId.isEmpty();
    case WeChat:
        return !m_weChatAppId.isEmpty();
    case SinaWeibo:
        return !m_weiboKey.isEmpty();
    case QZone:
        return !m_qzoneKey.isEmpty();
    }
    // Reached only for a value outside the enum.
    return false;
}

QStringList ShareService::callbackSchemes() const
{
    // Reads the keys without locking: the caller must hold m_mutex, as handleOpenURL() does.
    // Locking here would deadlock.
    QStringList schemes;
    if (!m_weChatAppId.isEmpty())
        schemes << m_weChatAppId.toLower();
    if (!m_qqAppId.isEmpty()) {
        schemes << (QStringLiteral("tencent") + m_qqAppId).toLower();
        bool ok = false;
        const qulonglong id = m_qqAppId.toULongLong(&ok);
        // The second QQ scheme is the id in hex, padded to eight digits: 1234567 gives
        // tencent1234567 and qq0012d687. An id that is not a number gets just the first.
        if (ok)
            schemes << QStringLiteral("qq%1").arg(id, 8, 16, QLatin1Char('0')).toLower();
    }
    if (!m_weiboKey.isEmpty())
        schemes << (QStringLiteral("wb") + m_weiboKey).toLower();
    return schemes;
}

bool ShareService::handleOpenURL(const QUrl &url, QObject *)
{
    QMutexLocker lock(&m_mutex);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    // Both sides are in lower case, so an id with capitals still matches. The result only tells
    // whether the scheme is known; the URL is not processed further.
    return callbackSchemes().contains(url.scheme().toLower());
}

bool ShareService::handleOpenURLSourceApplicationAnnotation(const QUrl &url, const QString &, const QVariant &,
                                                            QObject *wxDelegate)
{
    return handleOpenURL(url, wxDelegate);
}

void ShareService::share(Platform platform, const Content &content, ResultHandler done)
{
    Presenter presenter;
    {
        // The lock ends with this block because hasKeyFor() takes it again, and so that the
        // presenter can call back into the service.
        QMutexLocker lock(&m_mutex);
        presenter = m_presenter;
    }
    if (!hasKeyFor(platform) || !presenter) {
        if (done)
            done(platform, Fail);
        return;
    }
    presenter(platform, content, std::move(done));
}

void ShareService::setPresenter(Presenter presenter)
{
    QMutexLocker lock(&m_mutex);
    m_presenter = std::move(presenter);
}

void ShareService::reset()
{
    QMutexLocker lock(&m_mutex);
    m_appKey.clear();
    m_qqAppId.clear();
    m_weChatAppId.clear();
    m_weiboKey.clear();
    m_weiboSecret.clear();
    m_qzoneKey.clear();
    m_qzoneSecret.clear();
    m_services.clear();
    // Shares fail from here until a key and a presenter are set again.
    m_presenter = nullptr;
}
