/*
 * Keeps the share services' keys and order of connection behind one mutex, and shares content by
 * opening a service's web page with the content packed into its query. Connecting comes first,
 * since both the sheet and a direct share refuse a service that has no key. A choice in the sheet
 * goes on to share, which checks the key, builds the page address, puts JPEG bytes on the
 * clipboard and opens the browser. Outcomes of a share reach the handler through a zero timer, so
 * a caller's code after the call runs before them.
 */
#include "ShareService.h"

#include "ActionSheet.h"
#include "Endpoints.h"
#include "Localization.h"
#include "UrlOpener.h"
#include "WebAddress.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QTimer>

namespace {
// Localized names for sheet titles and error texts; serviceName gives fixed names that don't
// change with the language. Unknown yields an empty string.
QString displayName(ShareService::Platform platform)
{
    switch (platform) {
    case ShareService::QQ:
        return localized("share_service_qq");
    case ShareService::WeChat:
        return localized("share_service_wechat");
    case ShareService::SinaWeibo:
        return localized("share_service_weibo");
    case ShareService::QZone:
        return localized("share_service_qzone");
    case ShareService::Unknown:
        break;
    }
    return QString();
}

// The outcome comes after Begin, as a service answers later.
void deliverLater(const ShareService::StateHandler &handler, ShareService::ResponseState state,
                  ShareService::Platform platform, const ShareService::Error &error)
{
    if (!handler)
        return;
    // The lambda holds its own copies, because the caller's arguments are gone by the time the
    // timer fires. With the application object as context, the call runs in that object's thread
    // and is dropped if the application is destroyed first.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [handler, state, platform, error] { handler(state, platform, error); });
}
} // namespace

// ---- Share images ----

ShareService::ShareImage ShareService::ShareImage::jpegImage(const QImage &image, double quality)
{
    ShareImage out;
    if (image.isNull())
        return out;
    // The buffer writes straight into out.jpeg, so the encoded bytes need no further copy.
    QBuffer buffer(&out.jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Quality is scaled to Qt's 0 to 100 range and clamped: 0.8 gives 80, 1.5 gives 100 and -1
    // gives 0. A failed save may leave part of a picture behind, so the bytes are cleared and the
    // result counts as null.
    if (!image.save(&buffer, "JPG", qBound(0, qRound(quality * 100), 100)))
        out.jpeg.clear();
    return out;
}

ShareService::ShareImage ShareService::ShareImage::imageWithUrl(const QString &url)
{
    ShareImage out;
    out.url = url;
    return out;
}

QString ShareService::ShareImage::webAddress() const
{
    if (WebAddress::isWeb(url))
        return url;
    return WebAddress::isWeb(sourceUrl) ? sourceUrl : QString();
}

// ---- Registration ----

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
    // An empty id changes nothing: an earlier connection keeps its key and its place.
    if (appId.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_qqAppId = appId;
    // Connecting again replaces the id but keeps the first position, so the list holds no
    // duplicates and the sheet's order stays stable.
    if (!m_platforms.contains(QQ))
        m_platforms.push_back(QQ);
}

void ShareService::connectWeChat(const QString &appId)
{
    if (appId.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_weChatAppId = appId;
    if (!m_platforms.contains(WeChat))
        m_platforms.push_back(WeChat);
}

void ShareService::connectSinaWeibo(const QString &appKey, const QString &appSecret, const QString &)
{
    // Both values must be present before either is stored, which is why hasKeyFor can test the key
    // alone.
    if (appKey.isEmpty() || appSecret.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_weiboKey = appKey;
    m_weiboSecret = appSecret;
    if (!m_platforms.contains(SinaWeibo))
        m_platforms.push_back(SinaWeibo);
}

void ShareService::connectQZone(const QString &appKey, const QString &appSecret)
{
    if (appKey.isEmpty() || appSecret.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_qzoneKey = appKey;
    m_qzoneSecret = appSecret;
    if (!m_platforms.contains(QZone))
        m_platforms.push_back(QZone);
}

void ShareService::registerFromSettings()
{
    auto key = [](const char *name) { return Endpoints::setting(QString::fromLatin1(name), QString()); };
    registerApp(key("share_app_key"));
    // One id serves two services: QQ takes it alone, while QZone also needs its secret. With the
    // id set and that secret empty, QQ is connected and QZone is left out.
    const QString qq = key("qq_app_id");
    connectQQ(qq);
    connectWeChat(key("wechat_app_id"));
    connectSinaWeibo(key("weibo_app_key"), key("weibo_app_secret"), QString());
    connectQZone(qq, key("qzone_app_secret"));
}

bool ShareService::isRegistered() const
{
    QMutexLocker lock(&m_mutex);
    return !m_appKey.isEmpty();
}

QStringList ShareService::connectedServices() const
{
    QStringList names;
    // This walks a copy of the list taken under the lock. Locking here as well would deadlock, as
    // connectedPlatforms takes the same non-recursive mutex.
    for (Platform platform : connectedPlatforms())
        names << serviceName(platform);
    return names;
}

QList<ShareService::Platform> ShareService::connectedPlatforms() const
{
    QMutexLocker lock(&m_mutex);
    return m_platforms;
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
    case Unknown:
        break;
    }
    return false;
}

QString ShareService::serviceName(Platform platform)
{
    switch (platform) {
    case QQ:
        return QStringLiteral("QQ");
    case WeChat:
        return QStringLiteral("WeChat");
    case SinaWeibo:
        return QStringLiteral("SinaWeibo");
    case QZone:
        return QStringLiteral("QZone");
    case Unknown:
        break;
    }
    return QString();
}

// The caller must already hold m_mutex: the keys are read here without locking, and taking the
// lock again would deadlock. Schemes come out in lower case to match the comparison in
// handleOpenURL.
QStringList ShareService::callbackSchemes() const
{
    QStringList schemes;
    if (!m_weChatAppId.isEmpty())
        schemes << m_weChatAppId.toLower();
    if (!m_qqAppId.isEmpty()) {
        schemes << (QStringLiteral("tencent") + m_qqAppId).toLower();
        bool ok = false;
        const qulonglong id = m_qqAppId.toULongLong(&ok);
        // A numeric id also gets a hexadecimal form padded with zeros to at least eight digits: id
        // 255 gives "qq000000ff". An id that isn't a decimal number gets the "tencent" form only.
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
    // Schemes compare without regard to case because both sides are lowered. The result only says
    // whether the scheme belongs to a service with a key; the rest of the URL isn't read.
    return callbackSchemes().contains(url.scheme().toLower());
}

bool ShareService::handleOpenURLSourceApplicationAnnotation(const QUrl &url, const QString &, const QVariant &,
                                                            QObject *wxDelegate)
{
    return handleOpenURL(url, wxDelegate);
}

// ---- Sharing ----

ActionSheet *ShareService::showShareActionSheet(QWidget *view, const QList<Platform> &items, const Content &content,
                                                StateHandler handler)
{
    const QList<Platform> connected = connectedPlatforms();
    QList<Platform> offered;
    // Keeps the caller's order while dropping services that aren't connected and repeats. With QQ
    // and WeChat connected, a request for WeChat, QZone, WeChat, QQ offers WeChat, then QQ.
    for (Platform platform : items.isEmpty() ? connected : items) {
        if (connected.contains(platform) && !offered.contains(platform))
            offered << platform;
    }
    if (offered.isEmpty() || !view) {
        deliverLater(handler, Fail, Unknown, Error{NoService, localized("share_error_no_service")});
        return nullptr;
    }
    QStringList titles;
    for (Platform platform : std::as_const(offered))
        titles << displayName(platform);
    // The titles were built from offered in the same order, so the sheet's index picks the right
    // entry as long as the two lists stay parallel. The lambda captures copies because the choice
    // comes after this method has returned.
    auto *sheet = new ActionSheet(localized("share_sheet_title"), localized("Cancel"), titles,
                                  [offered, content, handler](ActionSheet *, int index) {
                                      // An index outside the list counts as closing the sheet
                                      // without a choice. That path reports Cancel directly,
                                      // without a Begin before it.
                                      if (index >= 0 && index < offered.size())
                                          ShareService::shared().share(offered.at(index), content, handler);
                                      else if (handler)
                                          handler(Cancel, Unknown, Error());
                                  });
    sheet->setObjectName(QStringLiteral("shareSheet"));
    sheet->showFromView(view);
    return sheet;
}

void ShareService::share(Platform platform, const Content &content, StateHandler handler)
{
    // Begin is reported before any check, so even a share that fails at once gives the handler a
    // Begin and then a Fail.
    if (handler)
        handler(Begin, platform, Error());
    // The sheet offers connected services only, but a direct call can name any platform, and the
    // keys may have been reset while the sheet was open.
    if (!hasKeyFor(platform)) {
        deliverLater(handler, Fail, platform,
                     Error{NotConnected, localized("share_error_not_connected").arg(displayName(platform))});
        return;
    }
    const QUrl page = webSharePage(platform, content);
    if (page.isEmpty()) {
        deliverLater(handler, Fail, platform,
                     Error{NoWebPage, localized("share_error_no_web_page").arg(displayName(platform))});
        return;
    }
    // A page takes no picture bytes: the picture waits on the clipboard to be
    // pasted into it.
    if (!content.image.jpeg.isEmpty()) {
        // The stored bytes are decoded again because the clipboard takes an image. This comes
        // before the browser opens, so the picture is ready to paste when the page appears.
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setImage(QImage::fromData(content.image.jpeg, "JPG"));
    }
    if (!UrlOpener::open(page)) {
        deliverLater(handler, Fail, platform, Error{BrowserRefused, localized("share_error_browser")});
        return;
    }
    // Success means that the browser took the page; whether the user then posts anything isn't
    // known here.
    deliverLater(handler, Success, platform, Error());
}

QUrl ShareService::webSharePage(Platform platform, const Content &content) const
{
    QString base;
    switch (platform) {
    case QQ:
        base = Endpoints::setting(QStringLiteral("qq_share_page"),
                                  QStringLiteral("https://connect.qq.com/widget/shareqq/index.html"));
        break;
    case QZone:
        base = Endpoints::setting(QStringLiteral("qzone_share_page"),
                                  QStringLiteral("https://sns.qzone.qq.com/cgi-bin/qzshare/cgi_qzshare_onekey"));
        break;
    case SinaWeibo:
        base = Endpoints::setting(QStringLiteral("weibo_share_page"),
                                  QStringLiteral("https://service.weibo.com/share/share.php"));
        break;
    case WeChat:
        // WeChat offers no web share page; one may be configured.
        base = Endpoints::setting(QStringLiteral("wechat_share_page"), QString());
        break;
    case Unknown:
        break;
    }
    // An address that fails the web test, configured or built in, ends as an empty QUrl, which
    // share turns into NoWebPage.
    if (!WebAddress::isWeb(base))
        return QUrl();
    QUrl page(base);
    const QString picture = content.image.webAddress();
    const QString text = content.text.isEmpty() ? content.defaultText : content.text;
    QList<QPair<QString, QString>> items;
    items << qMakePair(QStringLiteral("url"), content.url);
    // The Weibo page gets the share text as its "title", so content.title and content.description
    // aren't sent there. The others get title, text and description as separate items.
    if (platform == SinaWeibo) {
        items << qMakePair(QStringLiteral("title"), text) << qMakePair(QStringLiteral("pic"), picture);
    } else {
        items << qMakePair(QStringLiteral("title"), content.title) << qMakePair(QStringLiteral("desc"), text)
              << qMakePair(QStringLiteral("summary"), content.description)
              << qMakePair(platform == WeChat ? QStringLiteral("pic") : QStringLiteral("pics"), picture);
    }
    // Every value fully percent-encoded, so "&", "=", "#" and "+" in a text
    // stay inside their value.
    QStringList query;
    // Parameters already in a configured page address are kept and go first, still encoded, so
    // they can be joined with the new ones as they are.
    if (page.hasQuery())
        query << page.query(QUrl::FullyEncoded);
    for (const auto &item : std::as_const(items)) {
        // Empty values are left out altogether. A text "A&B" becomes "desc=A%26B", so its "&"
        // can't start a new parameter.
        if (!item.second.isEmpty())
            query << item.first + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(item.second));
    }
    // StrictMode takes the string as already encoded. The default tolerant mode would try to
    // repair stray percent signs instead.
    page.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    return page;
}

QString ShareService::productPageUrl()
{
    return Endpoints::setting(QStringLiteral("product_page_url"),
                              Endpoints::communityWebBase() + QStringLiteral("/home/welcome.html"));
}

void ShareService::reset()
{
    // Keys and list are cleared under one lock, so no other thread sees a service listed after its
    // key has gone.
    QMutexLocker lock(&m_mutex);
    m_appKey.clear();
    m_qqAppId.clear();
    m_weChatAppId.clear();
    m_weiboKey.clear();
    m_weiboSecret.clear();
    m_qzoneKey.clear();
    m_qzoneSecret.clear();
    m_platforms.clear();
}
