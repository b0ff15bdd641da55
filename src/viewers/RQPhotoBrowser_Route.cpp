// Opening the browser from the route table over a list of URLs (the community
// pictures by web URL, the album's items by asset URL).
#include "RQPhotoBrowser.h"

#include <QStringList>

namespace {
// The pages of a route-opened browser; owned by the browser.
class RQPhotoURLSource : public QObject, public RQPhotoBrowserDelegate
{
public:
    RQPhotoURLSource(const QStringList &urls, QObject *parent) : QObject(parent), m_urls(urls) {}

    quint64 numberOfPhotosInPhotoBrowser(RQPhotoBrowser *) override { return quint64(m_urls.size()); }
    RQPhotoPtr photoBrowserPhotoAtIndex(RQPhotoBrowser *, quint64 index) override
    {
        if (index >= quint64(m_urls.size()))
            return nullptr;
        return RQPhoto::photoWithURL(QUrl(m_urls.at(qsizetype(index))));
    }

private:
    QStringList m_urls;
};
} // namespace

RQPhotoBrowser *RQPhotoBrowser::browserForRoute(const QVariantMap &args)
{
    auto *browser = new RQPhotoBrowser();
    auto *source = new RQPhotoURLSource(args.value(QStringLiteral("urls")).toStringList(), browser);
    browser->setDelegate(source);
    // The community openers' settings unless the caller says otherwise.
    auto flag = [&args](const char *name, bool fallback) {
        const QString key = QString::fromLatin1(name);
        return args.contains(key) ? args.value(key).toBool() : fallback;
    };
    browser->setDisplayActionButton(flag("displayActionButton", true));
    browser->setDisplayNavArrows(flag("displayNavArrows", false));
    browser->setDisplaySelectionButtons(flag("displaySelectionButtons", false));
    browser->setZoomPhotosToFill(flag("zoomPhotosToFill", true));
    browser->setAlwaysShowControls(flag("alwaysShowControls", false));
    browser->setEnableGrid(flag("enableGrid", true));
    browser->setStartOnGrid(flag("startOnGrid", true));
    browser->setPxwPlayVideo(flag("pxwPlayVideo", false));
    browser->setWantsFullScreenLayout(true);
    browser->setCurrentPhotoIndex(quint64(qMax(0, args.value(QStringLiteral("index")).toInt())));
    return browser;
}
