#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <functional>

// The social-sharing service: registration with the application keys (read from
// the settings, never written in code), the hand-off of URLs that other
// applications open in this one, and share content with a result callback.
// Keys are kept private to this class: they are never shown, logged or
// handed out, only whether a service has one.
class ShareService
{
public:
    enum Platform { QQ, WeChat, SinaWeibo, QZone };
    enum ShareResult { Success, Fail, Cancel };

    struct Content
    {
        QString text;
        QString imageUrl;
        QString title;
        QString url;
        QString description;
        int mediaType = 0;
    };
    using ResultHandler = std::function<void(Platform platform, ShareResult result)>;
    // Tests and desktop connectors answer a share here.
    using Presenter = std::function<void(Platform platform, const Content &content, ResultHandler done)>;

    static ShareService &shared();

    // Registration; a service without its key is left out.
    void registerApp(const QString &appKey);
    void connectQQ(const QString &appId);
    void connectWeChat(const QString &appId);
    void connectSinaWeibo(const QString &appKey, const QString &appSecret, const QString &redirectUri);
    void connectQZone(const QString &appKey, const QString &appSecret);
    // Reads every key from the settings ("share_app_key", "qq_app_id",
    // "wechat_app_id", "weibo_app_key", "weibo_app_secret", "qzone_app_secret")
    // and registers the services in the order QQ, WeChat, Sina Weibo, QZone.
    void registerFromSettings();

    bool isRegistered() const;
    QStringList connectedServices() const; // names, in registration order
    bool hasKeyFor(Platform platform) const;

    // URLs opened in this application by a service's callback scheme
    // ("wx<id>://", "tencent<id>://", "QQ<hex id>://", "wb<key>://").
    bool handleOpenURL(const QUrl &url, QObject *wxDelegate);
    bool handleOpenURLSourceApplicationAnnotation(const QUrl &url, const QString &sourceApplication,
                                                  const QVariant &annotation, QObject *wxDelegate);

    void share(Platform platform, const Content &content, ResultHandler done);
    void setPresenter(Presenter presenter);

    void reset();

private:
    ShareService() = default;
    QStringList callbackSchemes() const;

    mutable QMutex m_mutex;
    QString m_appKey;
    QString m_qqAppId;
    QString m_weChatAppId;
    QString m_weiboKey;
    QString m_weiboSecret;
    QString m_qzoneKey;
    QString m_qzoneSecret;
    QStringList m_services;
    Presenter m_presenter;
};
