#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <functional>

class ActionSheet;
class QWidget;

// The social-sharing service: registration with the application keys (read from
// the settings, never written in code), the hand-off of URLs that other
// applications open in this one, share content, and a share sheet of the
// services with a result callback. On the desktop a service's connector opens
// the service's web share page in the system browser.
//
// Keys are kept private to this class: they are never shown, logged, put into
// an address or handed out; callers only learn whether a service has one.
class ShareService
{
public:
    enum Platform { Unknown = -1, QQ = 0, WeChat, SinaWeibo, QZone };
    // What a share reports: Begin once a service is chosen, then one outcome.
    // Cancel also comes alone when the sheet is closed without a choice.
    enum ResponseState { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };
    enum MediaType { Auto = 0, Image = 1, WebPage = 2 };
    enum ErrorCode { NoService = 100, NotConnected = 101, NoWebPage = 102, BrowserRefused = 103 };

    // A picture to share: JPEG bytes made from a picture in memory, or a web
    // address. sourceUrl is where a picture made from memory was loaded from
    // when that is a web address (a web page can name it; it cannot take bytes).
    struct ShareImage
    {
        QByteArray jpeg;
        QString url;
        QString sourceUrl;

        bool isNull() const { return jpeg.isEmpty() && url.isEmpty(); }
        // quality from 0 (smallest) to 1 (best).
        static ShareImage jpegImage(const QImage &image, double quality);
        static ShareImage imageWithUrl(const QString &url);
        // The web address a page may show: url, else sourceUrl (http and https only).
        QString webAddress() const;
    };

    struct Content
    {
        QString text;
        QString defaultText;
        ShareImage image;
        QString title;
        QString url; // the link
        QString description;
        int mediaType = Auto;
    };

    struct Error
    {
        int code = 0;
        QString description;
    };

    using StateHandler = std::function<void(ResponseState state, Platform platform, const Error &error)>;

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
    QList<Platform> connectedPlatforms() const;
    bool hasKeyFor(Platform platform) const;
    static QString serviceName(Platform platform);

    // URLs opened in this application by a service's callback scheme
    // ("wx<id>://", "tencent<id>://", "QQ<hex id>://", "wb<key>://").
    bool handleOpenURL(const QUrl &url, QObject *wxDelegate);
    bool handleOpenURLSourceApplicationAnnotation(const QUrl &url, const QString &sourceApplication,
                                                  const QVariant &annotation, QObject *wxDelegate);

    // The share sheet over the window of view: the services of items (none:
    // every connected service, in registration order) and Cancel. A choice
    // shares to that service. Returns the sheet, or none when no service can
    // be offered (the handler is then told Fail with NoService).
    ActionSheet *showShareActionSheet(QWidget *view, const QList<Platform> &items, const Content &content,
                                      StateHandler handler);
    // Shares to one service: Begin at once, the outcome on the next turn of
    // the event loop.
    void share(Platform platform, const Content &content, StateHandler handler);

    // The web share page of a service for content (empty when the service has
    // none). Page addresses are settings ("qq_share_page", "qzone_share_page",
    // "weibo_share_page", "wechat_share_page"); only http and https pages are used.
    QUrl webSharePage(Platform platform, const Content &content) const;
    // The product page shared as the link (setting "product_page_url", else
    // "/home/welcome.html" on the community web site).
    static QString productPageUrl();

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
    QList<Platform> m_platforms;
};
