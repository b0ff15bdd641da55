// The maker's community server as the simulator serves it: paged lists of
// category videos and hot photos, and the small web pages of the store, the
// FAQ and the user guide.
#include "SimCamera.h"

#include "Fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>

namespace {
// The content type for JSON replies as well: json() labels its body as HTML, the same way the
// square feed is served.
const QString kJsonType = QStringLiteral("text/html; charset=utf-8");
// makeCommunityMedia() draws pictures 0 to 5, and the video list picks one with n %
// kCategoryPictures, so each name it gives is one that was drawn.
constexpr int kCategoryPictures = 6;

// The folder name is also written out in the "/community/..." URLs of the lists and the store, so
// a change here has to be made there too.
QString communityFolder(const QString &root)
{
    return QDir(root).filePath(QStringLiteral("community"));
}

// Steps of 47 degrees keep neighbouring numbers clearly apart in colour and wrap at 360: 7 gives
// 329, 8 gives 376 - 360 = 16. The number must not be negative, as the remainder would then be no
// valid hue.
QColor hue(int i)
{
    return QColor::fromHsv((i * 47) % 360, 150, 200);
}

// The seed alone sets the colours and the hill shape, so two sizes drawn with one seed look like
// the same scene. Positions are fractions of the size, which lets one routine serve thumbnails and
// full pictures. An existing file at the path is overwritten; callers check first.
void drawPicture(const QString &path, const QSize &size, int seed, const QString &label)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, hue(seed).lighter(130));
    // Three steps further in hue() is 141 degrees away, so the sky fades between two distinct
    // colours: seed 0 goes from hue 0 to hue 141.
    sky.setColorAt(1, hue(seed + 3).darker(140));
    p.fillRect(image.rect(), sky);
    // Hills and a sun: a landscape of the camera's kind.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 200, 200));
    // Both radii come from the height, which keeps the sun round at any aspect ratio. At 320x180
    // it is centred on (240, 54) with radius 18.
    p.drawEllipse(QPointF(size.width() * 0.75, size.height() * 0.3), size.height() * 0.1, size.height() * 0.1);
    QPainterPath hills;
    hills.moveTo(0, size.height());
    hills.lineTo(0, size.height() * 0.7);
    // The seed moves the control point of the left hill between 0.45, 0.50 and 0.55 of the height.
    // The curve only bends towards that point and still ends at 0.72, where the second hill
    // starts.
    hills.quadTo(size.width() * 0.3, size.height() * (0.45 + (seed % 3) * 0.05), size.width() * 0.6,
                 size.height() * 0.72);
    hills.quadTo(size.width() * 0.8, size.height() * 0.85, size.width(), size.height() * 0.65);
    // Down to the bottom right corner; filling closes the path along the bottom edge to its start.
    hills.lineTo(size.width(), size.height());
    p.setBrush(hue(seed + 5).darker(200));
    p.drawPath(hills);
    p.setPen(Qt::white);
    // The size follows the height with a floor of 12: a height of 180 gives 22, 720 gives 90.
    p.setFont(Fonts::face(Fonts::Face::SystemBold, qMax(12, size.height() / 8)));
    p.drawText(image.rect().adjusted(0, 0, 0, -size.height() / 10), Qt::AlignHCenter | Qt::AlignBottom, label);
    // Painting has to be finished before the image is read for saving.
    p.end();
    image.save(path, "JPG", 85);
}

HttpFileServer::RouteReply json(const QJsonObject &object)
{
    HttpFileServer::RouteReply reply;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    reply.contentType = kJsonType;
    return reply;
}

// Wraps a page body in the shared style; the title appears both in the tab and in the header bar.
// Title and body go in unescaped because the body is markup, so a caller must escape whatever it
// takes from the request. The two-argument arg() fills both in one pass, so a "%1" inside the body
// stays as it is.
HttpFileServer::RouteReply html(const QString &title, const QString &body)
{
    HttpFileServer::RouteReply reply;
    reply.contentType = QStringLiteral("text/html; charset=utf-8");
    reply.body =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset='utf-8'>"
                       "<meta name='viewport' content='width=device-width, initial-scale=1'><title>%1</title><style>"
                       "body{margin:0;font-family:'DejaVu Sans',sans-serif;background:#f4f4f4;color:#333}"
                       "header{background:#ce4331;color:#fff;padding:18px 16px;font-size:20px;font-weight:bold}"
                       "section{background:#fff;margin:10px;padding:12px 14px;border-radius:8px}"
                       "h2{font-size:16px;margin:0 0 6px}p{font-size:14px;line-height:1.45;margin:0}"
                       "a{color:#ce4331;font-weight:bold;text-decoration:none}"
                       ".card{display:flex;gap:12px;align-items:center}.card img{width:96px;height:72px;"
                       "object-fit:cover;border-radius:6px}.price{color:#ce4331;font-weight:bold;margin-top:4px}"
                       "</style></head><body><header>%1</header>%2</body></html>")
            .arg(title, body)
            .toUtf8();
    return reply;
}

// A missing, non-numeric, zero or negative page counts as page 1. There is no upper limit here;
// the list handlers compare the result with kListPages.
int pageOf(const HttpFileServer::Request &request)
{
    bool ok = false;
    const int page = request.query.value(QStringLiteral("page")).toInt(&ok);
    return ok && page > 0 ? page : 1;
}

// The order matters: an FAQ typeId is the position in this list plus one, so 1 is "Camera" and 7
// is "Others".
const QStringList &faqTitles()
{
    static const QStringList titles{QStringLiteral("Camera"),  QStringLiteral("Connection"), QStringLiteral("Photos"),
                                    QStringLiteral("Battery"), QStringLiteral("SD card"),    QStringLiteral("On / off"),
                                    QStringLiteral("Others")};
    return titles;
}
} // namespace

// Files already present are kept, so only the first run is slow. After a change to the drawing,
// the old files must be deleted before new ones appear.
void SimCamera::makeCommunityMedia()
{
    const QString folder = communityFolder(m_root);
    QDir().mkpath(folder);
    for (int i = 0; i < kCategoryPictures; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("video_%1.jpg").arg(i));
        if (!QFileInfo::exists(path))
            drawPicture(path, QSize(320, 180), i, QStringLiteral("Clip %1").arg(i + 1));
    }
    // 3 pages of 12 give hot_0 to hot_35, the names the photo list works out from the same
    // constants. Labels count from 1, file names from 0.
    for (int i = 0; i < kListPages * kPhotosPerPage; ++i) {
        const QString thumb = QDir(folder).filePath(QStringLiteral("hot_%1_thumb.jpg").arg(i));
        const QString full = QDir(folder).filePath(QStringLiteral("hot_%1.jpg").arg(i));
        if (!QFileInfo::exists(thumb))
            drawPicture(thumb, QSize(240, 240), 10 + i, QString::number(i + 1));
        if (!QFileInfo::exists(full))
            drawPicture(full, QSize(960, 720), 10 + i, QStringLiteral("Hot photo %1").arg(i + 1));
    }
    const QString clip = QDir(folder).filePath(QStringLiteral("clip.mp4"));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // Without ffmpeg the clip is skipped and the pictures are still made.
    if (!QFileInfo::exists(clip) && !ffmpeg.isEmpty()) {
        // Blocks until ffmpeg ends. The source is a generated test pattern, so no input file is
        // needed: 4 seconds at 25 frames make 100 frames, with a key frame at least every 25,
        // which gives a seek point each second.
        QProcess::execute(ffmpeg, {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   QStringLiteral("testsrc2=size=640x360:rate=25:duration=4"), "-c:v", "libx264",
                                   "-pix_fmt", "yuv420p", "-g", "25", clip});
    }
}

void SimCamera::serveCommunityLists()
{
    makeCommunityMedia();
    // Read once and copied into the handlers, which run long after this function returns. The
    // server's address must therefore be settled before this call; a later change would not reach
    // the URLs in the lists.
    const QString base = m_http->baseUrl();
    // A category's page: its videos under "videoInfoData" (and the twin list's
    // "recommendPageData"); pages after the last are empty lists.
    m_http->setRouteHandler(QStringLiteral("/video/levelPage"), [base](const HttpFileServer::Request &request) {
        // Only echoed in the author line and the share link: every category lists the same videos.
        const QString type = request.query.value(QStringLiteral("typeId"));
        const int page = pageOf(request);
        QJsonArray videos;
        if (page <= kListPages) {
            for (int i = 0; i < kVideosPerPage; ++i) {
                // Counts on across pages from 1: page 2 starts at 7 and page 3 ends at 18.
                const int n = (page - 1) * kVideosPerPage + i + 1;
                // Numbers are spread by remainders: video 7 gets rider 49 % 13 + 1 = 11 and
                // picture 7 % 6 = 1. The QString() around each sum gives the JSON value a plain
                // string even where string concatenation yields a builder type.
                videos.append(QJsonObject{
                    {"videoName", QStringLiteral("Ride %1").arg(n)},
                    {"videoAuthor", QStringLiteral("by rider %1 · category %2").arg((n * 7) % 13 + 1).arg(type)},
                    {"thumbnailUrl",
                     QString(base + QStringLiteral("/community/video_%1.jpg").arg(n % kCategoryPictures))},
                    {"videoUrl", QString(base + QStringLiteral("/community/clip.mp4"))},
                    {"shareUrl", QString(base + QStringLiteral("/share/video?id=%1-%2").arg(type).arg(n))},
                });
            }
        }
        return json(QJsonObject{{"code", 20000}, {"videoInfoData", videos}, {"recommendPageData", videos}});
    });
    m_http->setRouteHandler(QStringLiteral("/pic/levelPage"), [base](const HttpFileServer::Request &request) {
        const int page = pageOf(request);
        QJsonArray pictures;
        if (page <= kListPages) {
            for (int i = 0; i < kPhotosPerPage; ++i) {
                // Counts from 0, unlike the videos, to match the file names: page 1 names 0 to 11,
                // page 3 names 24 to 35.
                const int n = (page - 1) * kPhotosPerPage + i;
                pictures.append(QJsonObject{
                    {"thumbnailUrl", QString(base + QStringLiteral("/community/hot_%1_thumb.jpg").arg(n))},
                    {"picUrl", QString(base + QStringLiteral("/community/hot_%1.jpg").arg(n))},
                });
            }
        }
        return json(QJsonObject{{"code", 20000}, {"picInfoData", pictures}});
    });
}

// Links and images here start at the server's root, so these pages need no base address, and the
// handlers hold no reference to this object. The store's pictures are the ones
// makeCommunityMedia() draws.
void SimCamera::serveHelpPages()
{
    m_http->setRouteHandler(QStringLiteral("/store/index.html"), [](const HttpFileServer::Request &) {
        QString cards;
        const QStringList products{QStringLiteral("Zorvik action camera"), QStringLiteral("Waterproof case"),
                                   QStringLiteral("Spare battery"), QStringLiteral("Handlebar mount")};
        for (int i = 0; i < products.size(); ++i) {
            // Each product takes every third hot photo (0, 3, 6, 9), and the price drops by 40
            // from 199 to 79. A sixth product would come out at -1, so a longer list needs another
            // price rule.
            cards += QStringLiteral("<section class='card'><img src='/community/hot_%1_thumb.jpg'><div><h2>%2</h2>"
                                    "<p>Made for the Zorvik camera.</p><p class='price'>%3.00</p>"
                                    "<a href='/store/item.html?id=%4'>Details</a></div></section>")
                         .arg(i * 3)
                         .arg(products.at(i))
                         .arg(QString::number(199 - i * 40))
                         .arg(i + 1);
        }
        return html(QStringLiteral("Zorvik store"), cards);
    });
    m_http->setRouteHandler(QStringLiteral("/store/item.html"), [](const HttpFileServer::Request &request) {
        // Any id gets a page. It comes from the request, so it is escaped before html() places it
        // in the markup.
        return html(QStringLiteral("Zorvik store"),
                    QStringLiteral("<section><h2>Product %1</h2><p>In stock. Ships in two days.</p></section>")
                        .arg(request.query.value(QStringLiteral("id")).toHtmlEscaped()));
    });
    // The answers of one FAQ category; each question leads to its own page.
    m_http->setRouteHandler(QStringLiteral("/mb/list"), [](const HttpFileServer::Request &request) {
        // A missing or non-numeric typeId becomes 0 and falls into the "No answers" page. The
        // range check has to stay ahead of the at(type - 1) calls below, which need a valid index.
        const int type = request.query.value(QStringLiteral("typeId")).toInt();
        if (type < 1 || type > faqTitles().size())
            return html(QStringLiteral("FAQ"), QStringLiteral("<section><p>No answers here.</p></section>"));
        QString body;
        for (int q = 1; q <= 3; ++q) {
            // The question number fills three places: heading, link id and query. For type 2 and
            // question 1 that gives "Connection question 1", the id "more1" and
            // "/mb/detail?typeId=2&q=1". The ids are unique within a page.
            body += QStringLiteral("<section><h2>%1 question %2</h2><p>A short answer about the camera's %3. "
                                   "<a id='more%2' href='/mb/detail?typeId=%4&q=%2'>Read more</a></p></section>")
                        .arg(faqTitles().at(type - 1))
                        .arg(q)
                        .arg(faqTitles().at(type - 1).toLower())
                        .arg(type);
        }
        return html(QStringLiteral("FAQ: ") + faqTitles().at(type - 1), body);
    });
    m_http->setRouteHandler(QStringLiteral("/mb/detail"), [](const HttpFileServer::Request &request) {
        // Only q is used; the typeId in the link does not change the answer.
        return html(QStringLiteral("FAQ"),
                    QStringLiteral("<section><h2>Question %1</h2><p>The whole answer, step by step.</p></section>")
                        .arg(request.query.value(QStringLiteral("q")).toHtmlEscaped()));
    });
    m_http->setRouteHandler(QStringLiteral("/guide/index.html"), [](const HttpFileServer::Request &) {
        // Fixed text whose last section links to the Wi-Fi page registered below, so the two paths
        // must stay in step.
        return html(QStringLiteral("Zorvik user guide"),
                    QStringLiteral("<section><h2>1. Charge the camera</h2><p>Charge it fully before the first use."
                                   "</p></section><section><h2>2. Join the camera's Wi-Fi</h2><p>Turn on Wi-Fi on the "
                                   "camera and join its network from the phone.</p></section><section><h2>3. Connect"
                                   "</h2><p>Tap the camera button of the square to see the live picture.</p>"
                                   "</section><section><a href='/guide/wifi.html'>Wi-Fi in detail</a></section>"));
    });
    m_http->setRouteHandler(QStringLiteral("/guide/wifi.html"), [](const HttpFileServer::Request &) {
        return html(QStringLiteral("Wi-Fi"), QStringLiteral("<section><p>The camera's network is named after the "
                                                            "camera; its password is on the box.</p></section>"));
    });
}
