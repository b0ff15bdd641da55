/*
 * Draws the pictures of a made-up community feed, makes a short clip with ffmpeg and returns the
 * JSON that links to them. write() lays the files down in the folder, drawScene() paints each
 * picture, and url() turns a file's path under root into its address under baseUrl. The folder
 * therefore has to lie within root, and baseUrl has to serve root. Files that exist are kept, so
 * later runs are quick.
 */
#include "SimCommunityFeed.h"

#include "Fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>

namespace SimCommunityFeed {

namespace {
// A picture of a scene: a sky gradient, hills, a sun and a caption.
void drawScene(const QString &path, const QSize &size, const QColor &sky, const QColor &ground, const QString &caption)
{
    // Goes by the name alone: after a change to a scene's size, colours or caption the old file
    // has to be deleted for the change to show.
    if (QFileInfo::exists(path))
        return;
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, sky.lighter(130));
    gradient.setColorAt(1, sky.darker(110));
    p.fillRect(image.rect(), gradient);
    const double w = size.width();
    const double h = size.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 170));
    // Positions are fractions of the size, so the same scene fits any format: at 640x360 the sun
    // is at (499.2, 90) with a radius of 36.
    p.drawEllipse(QPointF(w * 0.78, h * 0.25), h * 0.1, h * 0.1);
    QPainterPath hills;
    // The skyline starts at the left edge at 70% of the height; its two curves meet at 65% of the
    // width, and the lines after them close the shape along the bottom.
    hills.moveTo(0, h * 0.7);
    hills.cubicTo(w * 0.25, h * 0.5, w * 0.45, h * 0.8, w * 0.65, h * 0.6);
    hills.cubicTo(w * 0.8, h * 0.5, w * 0.9, h * 0.62, w, h * 0.58);
    hills.lineTo(w, h);
    hills.lineTo(0, h);
    hills.closeSubpath();
    p.setBrush(ground);
    p.drawPath(hills);
    p.setFont(Fonts::face(Fonts::Face::SystemBold, int(h * 0.14)));
    // A dark plate under the caption keeps it readable on light ground (snow).
    const QRectF captionBox(0, h * 0.72, w, h * 0.25);
    // Measures the caption with the font set above, so the plate fits the words and not the whole
    // box.
    const QRectF text = p.fontMetrics().boundingRect(captionBox.toRect(), Qt::AlignCenter, caption);
    const double margin = h * 0.03;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    // At a height of 360 the margin is 10.8, so the plate reaches 21.6 beyond the text at each
    // side and 5.4 above and below.
    p.drawRoundedRect(text.adjusted(-2 * margin, -margin / 2, 2 * margin, margin / 2), margin, margin);
    p.setPen(Qt::white);
    p.drawText(captionBox, Qt::AlignCenter, caption);
    // Painting has to end before the image is saved.
    p.end();
    image.save(path, "JPG", 85);
}

QString url(const QString &root, const QString &baseUrl, const QString &path)
{
    // With root /data, the file /data/feed/ride.mp4 becomes baseUrl followed by /feed/ride.mp4.
    // The slash is added here, so baseUrl comes without one.
    return QString(baseUrl + QLatin1Char('/') + QDir(root).relativeFilePath(path));
}
} // namespace

QByteArray write(const QString &root, const QString &folder, const QString &baseUrl)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    auto file = [&](const QString &name) { return dir.filePath(name); };

    const QString video = file(QStringLiteral("ride.mp4"));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // Without ffmpeg the clip is not made, and the feed names its address all the same.
    if (!QFileInfo::exists(video) && !ffmpeg.isEmpty()) {
        // Waits until ffmpeg has finished: 4 seconds at 25 frames, 100 frames in all. The yuv420p
        // format is asked for because many players cannot decode H.264 with full colour
        // resolution.
        QProcess::execute(ffmpeg,
                          {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=4",
                           "-c:v", "libx264", "-pix_fmt", "yuv420p", video});
    }

    struct Scene
    {
        const char *name;
        QColor sky;
        QColor ground;
    };
    // Raising kCarouselItems needs further entries here and in bannerTypes; elements left out
    // would be empty scenes and null types.
    const Scene banners[kCarouselItems] = {{"Ride the coast", QColor(70, 140, 210), QColor(60, 120, 70)},
                                           {"Zorvik store", QColor(206, 67, 49), QColor(90, 40, 30)},
                                           {"Above the clouds", QColor(120, 90, 170), QColor(60, 60, 90)}};
    const char *bannerTypes[kCarouselItems] = {"2", "3", "1"};
    QJsonArray carousel;
    for (int i = 0; i < kCarouselItems; ++i) {
        const QString picture = file(QStringLiteral("banner%1.jpg").arg(i + 1));
        drawScene(picture, QSize(640, 360), banners[i].sky, banners[i].ground, QString::fromUtf8(banners[i].name));
        // All banners share the one clip and differ in picture, name, type and share address. The
        // type is sent as text, unlike the numeric typeId of the categories.
        carousel.append(QJsonObject{{"type", QString::fromLatin1(bannerTypes[i])},
                                    {"name", QString::fromUtf8(banners[i].name)},
                                    {"url", url(root, baseUrl, video)},
                                    {"shareUrl", QString(baseUrl + QStringLiteral("/share/video/%1").arg(i + 1))},
                                    {"thumbnailUrl", url(root, baseUrl, picture)}});
    }

    const Scene categories[kCategories] = {{"Surf", QColor(40, 150, 200), QColor(230, 210, 160)},
                                           {"Bike", QColor(230, 150, 60), QColor(110, 80, 50)},
                                           {"Snow", QColor(170, 200, 230), QColor(245, 245, 250)},
                                           {"Dive", QColor(20, 90, 140), QColor(20, 60, 90)}};
    QJsonArray types;
    for (int i = 0; i < kCategories; ++i) {
        const QString picture = file(QStringLiteral("type%1.jpg").arg(i + 1));
        drawScene(picture, QSize(360, 360), categories[i].sky, categories[i].ground,
                  QString::fromUtf8(categories[i].name));
        types.append(QJsonObject{{"typeId", i + 1},
                                 {"typeName", QString::fromUtf8(categories[i].name)},
                                 {"typePic", url(root, baseUrl, picture)}});
    }

    QJsonArray photos;
    for (int i = 0; i < kHotPhotos; ++i) {
        // Steps of 57 degrees keep neighbouring photos apart in colour, and the remainder keeps
        // the hue below 360: photo 8 (i = 7) gets 399 - 360 = 39. The ground lies 120 degrees
        // further on.
        const QColor sky = QColor::fromHsv((i * 57) % 360, 120, 220);
        const QColor ground = QColor::fromHsv((i * 57 + 120) % 360, 140, 120);
        const QString caption = QStringLiteral("Photo %1").arg(i + 1);
        const QString thumb = file(QStringLiteral("hot%1_thumb.jpg").arg(i + 1));
        const QString full = file(QStringLiteral("hot%1.jpg").arg(i + 1));
        // Thumbnail and full picture share colours and caption, so a viewer can tell that they
        // belong together.
        drawScene(thumb, QSize(360, 360), sky, ground, caption);
        drawScene(full, QSize(1280, 960), sky, ground, caption);
        photos.append(QJsonObject{{"thumbnailUrl", url(root, baseUrl, thumb)}, {"picUrl", url(root, baseUrl, full)}});
    }

    // Points to the carousel's first picture and share address, so it relies on the loop above
    // having drawn banner1.jpg.
    const QJsonArray recommended{QJsonObject{{"videoName", QStringLiteral("Ride the coast")},
                                             {"videoUrl", url(root, baseUrl, video)},
                                             {"shareUrl", QString(baseUrl + QStringLiteral("/share/video/1"))},
                                             {"thumbnailUrl", url(root, baseUrl, file("banner1.jpg"))}}};
    // videoInfoData is sent as an empty list, not left out.
    const QJsonObject feed{{"code", "20000"},       {"indexCarouselData", carousel}, {"typeInfoData", types},
                           {"picInfoData", photos}, {"recommendData", recommended},  {"videoInfoData", QJsonArray()}};
    return QJsonDocument(feed).toJson(QJsonDocument::Compact);
}

} // namespace SimCommunityFeed
