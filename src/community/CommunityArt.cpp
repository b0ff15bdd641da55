/*
 * Returns the picture for a name: a bundled image when there is one, otherwise one drawn with
 * QPainter. drawn() picks the drawing routine by name, and the imageNamed() functions keep the
 * drawn results in QPixmapCache under the keys artKey() builds, so a cell that asks again normally
 * gets a shared copy. A name that neither the bundle nor drawn() knows gives a null pixmap.
 * aspectFill() and setImageAfterFirstFrame() work apart from this lookup, on pictures and URLs the
 * caller supplies. Pixmaps and their cache belong to the GUI thread, so these functions must be
 * called there.
 */
#include "CommunityArt.h"

#include "FirstFrame.h"
#include "ImageAssets.h"
#include "ImageViewLoader.h"
#include "Localization.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QUrl>

namespace CommunityArt {

namespace {
// The mark scales with the shorter side and is centred: for 200 x 200, side is 66 and the frame is
// 85.8 x 66 with its corner at (57.1, 67). The hill and the sun are placed relative to that frame,
// so they follow it to other sizes.
QPixmap placeholder(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(QColor(58, 58, 58));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A faint picture mark in the middle: a frame with a hill and a sun.
    const int side = qMin(w, h) / 3;
    const QRectF frame((w - side * 1.3) / 2, (h - side) / 2.0, side * 1.3, side);
    p.setPen(QPen(QColor(95, 95, 95), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 3, 3);
    QPainterPath hill;
    hill.moveTo(frame.left() + 2, frame.bottom() - 2);
    hill.lineTo(frame.left() + frame.width() * 0.4, frame.top() + frame.height() * 0.45);
    hill.lineTo(frame.right() - 2, frame.bottom() - 2);
    p.setBrush(QColor(95, 95, 95));
    p.drawPath(hill);
    p.drawEllipse(QPointF(frame.right() - frame.width() * 0.25, frame.top() + frame.height() * 0.3), side / 10.0,
                  side / 10.0);
    p.end();
    return pixmap;
}

// A placeholder asked for without a size is drawn at its name's own.
QSize placeholderSize(const QString &name)
{
    return name == QStringLiteral("16：1") ? QSize(320, 180) : QSize(200, 200);
}

// The colon in both names is the full-width character. A name typed with an ASCII colon does not
// match here.
bool isPlaceholderName(const QString &name)
{
    return name == QStringLiteral("16：1") || name == QStringLiteral("1：1");
}

// The picture cache's key for name, drawn at size (or at its own).
QString artKey(const QString &name, const QSize &size = QSize())
{
    // The default QSize() counts as empty and gives the key without a size. With one, "1：1" at 60
    // x 60 becomes "community-art:1：1@60x60", so differently sized drawings never replace each
    // other in the cache.
    if (size.isEmpty())
        return QStringLiteral("community-art:") + name;
    return QStringLiteral("community-art:%1@%2x%3").arg(name).arg(size.width()).arg(size.height());
}

// A new pixmap's content is undefined until it is filled, so the transparent fill has to come
// before any painting.
QPixmap canvas(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Leaves its font and pen set on p, so a caller that draws shapes afterwards must choose its pen
// again. pixelSize is in the painter's units: on a pixmap with device pixel ratio 2, a size of 20
// covers 40 real pixels.
void centredText(QPainter &p, const QRectF &rect, const QString &text, int pixelSize, const QColor &colour,
                 bool bold = false)
{
    QFont font = p.font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
}

// A button picture with semicircular ends. An invalid border colour, such as QColor(), means no
// outline.
QPixmap pill(int w, int h, const QColor &fill, const QColor &border, const QString &text)
{
    QPixmap pixmap = canvas(w, h);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(border.isValid() ? QPen(border, 1.5) : QPen(Qt::NoPen));
    p.setBrush(fill);
    // Inset by one pixel because the 1.5 wide outline reaches 0.75 outside the shape and would be
    // cut at the pixmap's edge. The radius is half the inset height: 20 for a pill 42 high.
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), (h - 2) / 2.0, (h - 2) / 2.0);
    // The words keep to the straight middle on one line, a little smaller
    // when they must, rather than wrap against the pill's edges.
    const QRectF room(h / 2.0, 0, w - h, h);
    int size = 15;
    // Tries 15, 14 and 13 and stops at the first that fits; if none does, 12 is used unmeasured
    // and centredText() may still wrap. A 183 x 42 pill has 183 - 42 = 141 pixels of room.
    for (; size > 12; --size) {
        QFont font = p.font();
        font.setPixelSize(size);
        font.setBold(true);
        if (QFontMetricsF(font).horizontalAdvance(text) <= room.width())
            break;
    }
    centredText(p, room, text, size, Qt::white, true);
    return pixmap;
}

// A code-like square of modules: three finder corners and a fixed scatter.
void drawCode(QPainter &p, const QRectF &area, int modules, quint32 seed, const QColor &ink)
{
    // Only the width sets the module size, so area has to be square. 90 points over 21 modules
    // make about 4.29 each, and the extra 0.3 drawn on every module closes the seams antialiasing
    // would leave between neighbours.
    const double m = area.width() / modules;
    auto module = [&](int x, int y) { p.drawRect(QRectF(area.left() + x * m, area.top() + y * m, m + 0.3, m + 0.3)); };
    auto isFinder = [&](int x, int y) {
        // Eight modules, one more than a finder's seven, keep a blank strip between it and the
        // scatter. With 21 modules the right finder fills columns 14 to 20 and column 13 stays
        // empty.
        auto in = [](int v, int from) { return v >= from && v < from + 8; };
        return (in(x, 0) && in(y, 0)) || (in(x, modules - 8) && in(y, 0)) || (in(x, 0) && in(y, modules - 8));
    };
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    quint32 x32 = seed;
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // A linear congruential step, relying on unsigned wrap-around at 32 bits. It advances
            // for every module, even under the finders, so the same seed and module count give the
            // same scatter each time.
            x32 = x32 * 1664525u + 1013904223u;
            // Uses the top four bits because the low bits of such a generator repeat after short
            // periods. Values 0 to 6 out of 16 are inked, roughly 44 percent of the modules.
            if (!isFinder(x, y) && (x32 >> 28) < 7)
                module(x, y);
        }
    }
    auto finder = [&](int fx, int fy) {
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                // The outer ring and the 3 x 3 core are inked; the ring of modules between them is
                // left blank.
                const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
                const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
                if (ring || core)
                    module(fx + x, fy + y);
            }
        }
    };
    finder(0, 0);
    finder(modules - 7, 0);
    finder(0, modules - 7);
}

// The FAQ categories' pictograms in a circle: outlined, or filled when touched.
QPixmap faqPicture(const QString &kind, bool highlighted)
{
    const QColor orange(222, 69, 29);
    const QColor ink = highlighted ? QColor(Qt::white) : orange;
    QPixmap pixmap = canvas(136, 136);
    // With ratio 2 the 136 pixels become 68 units, so every coordinate below is in a 68 x 68
    // square whose middle is (34, 34).
    pixmap.setDevicePixelRatio(2.0);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(orange, 2));
    p.setBrush(highlighted ? orange : QColor(Qt::white));
    p.drawEllipse(QRectF(2, 2, 64, 64));
    p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (kind == QLatin1String("camera")) {
        p.drawRoundedRect(QRectF(18, 24, 32, 22), 4, 4);
        p.drawEllipse(QPointF(34, 35), 7, 7);
        p.drawLine(QPointF(24, 24), QPointF(27, 19));
        p.drawLine(QPointF(27, 19), QPointF(33, 19));
    } else if (kind == QLatin1String("connection")) {
        // Three arcs of radius 6, 12 and 18 share the centre (34, 44), where the dot goes.
        // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock, so each
        // spans 45 to 135 degrees and opens upwards.
        for (int r = 1; r <= 3; ++r) {
            const double radius = 6.0 * r;
            p.drawArc(QRectF(34 - radius, 44 - radius, 2 * radius, 2 * radius), 45 * 16, 90 * 16);
        }
        p.setBrush(ink);
        p.drawEllipse(QPointF(34, 44), 2.5, 2.5);
    } else if (kind == QLatin1String("photo")) {
        p.drawRoundedRect(QRectF(18, 20, 32, 28), 3, 3);
        QPainterPath hill;
        hill.moveTo(20, 46);
        hill.lineTo(30, 33);
        hill.lineTo(37, 41);
        hill.lineTo(41, 37);
        hill.lineTo(48, 46);
        p.drawPath(hill);
        p.drawEllipse(QPointF(42, 28), 3, 3);
    } else if (kind == QLatin1String("battery")) {
        p.drawRoundedRect(QRectF(17, 25, 30, 18), 3, 3);
        p.drawLine(QPointF(50, 31), QPointF(50, 37));
        p.setBrush(ink);
        p.drawRect(QRectF(21, 29, 14, 10));
    } else if (kind == QLatin1String("sdcard")) {
        QPainterPath card;
        card.moveTo(24, 18);
        card.lineTo(40, 18);
        card.lineTo(46, 24);
        card.lineTo(46, 50);
        card.lineTo(24, 50);
        card.closeSubpath();
        p.drawPath(card);
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(29 + i * 5, 23), QPointF(29 + i * 5, 29));
    } else if (kind == QLatin1String("power")) {
        // Starts at 120 degrees and runs 300, ending at 60: the gap is at the top, where the
        // upright line passes through.
        p.drawArc(QRectF(20, 21, 28, 28), 120 * 16, 300 * 16);
        p.drawLine(QPointF(34, 17), QPointF(34, 33));
    } else {
        // A kind not listed above still gets a usable picture, a question mark in the circle.
        centredText(p, QRectF(2, 2, 64, 64), QStringLiteral("?"), 30, ink, true);
    }
    return pixmap;
}

QPixmap faqLogo(const QString &caption)
{
    QPixmap pixmap = canvas(230, 218);
    pixmap.setDevicePixelRatio(2.0);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(22, 6, 71, 58), 14, 14);
    bubble.moveTo(40, 62);
    bubble.lineTo(36, 78);
    bubble.lineTo(56, 62);
    p.drawPath(bubble.simplified());
    centredText(p, QRectF(22, 6, 71, 58), QStringLiteral("?"), 40, QColor(222, 69, 29), true);
    centredText(p, QRectF(0, 80, 115, 26), caption, 20, Qt::white, true);
    return pixmap;
}

// Laid out in points: 520 x 760 pixels at ratio 2 are 260 x 380. The step selects what the phone's
// screen shows; a value other than 1 or 2 draws the third screen, while the circle below prints
// the number as given.
QPixmap phoneStep(int step, const QString &caption)
{
    // The screen's page indicator sits 130 points below the middle, which is
    // 320 points down this picture: the band around it stays empty.
    QPixmap pixmap = canvas(520, 760);
    pixmap.setDevicePixelRatio(2.0);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The phone.
    const QRectF phone(55, 0, 150, 260);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawRoundedRect(phone, 18, 18);
    const QRectF screen = phone.adjusted(10, 30, -10, -34);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(screen);
    p.setBrush(QColor(26, 173, 25));
    p.drawRect(QRectF(screen.left(), screen.top(), screen.width(), 20));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(phone.center().x(), phone.bottom() - 17), 9, 9);
    const QColor ink(40, 40, 40);
    if (step == 1) {
        const QRectF code(screen.center().x() - 45, screen.top() + 50, 90, 90);
        drawCode(p, code, 21, 7u, ink);
        p.setPen(QPen(QColor(26, 173, 25), 2));
        p.drawLine(QPointF(code.left() - 6, code.center().y()), QPointF(code.right() + 6, code.center().y()));
        p.setPen(QPen(QColor(26, 173, 25), 3));
        // drawCode() leaves its ink as the brush; without this reset the frame would be filled in
        // over the code.
        p.setBrush(Qt::NoBrush);
        p.drawRect(code.adjusted(-10, -10, 10, 10));
    } else if (step == 2) {
        // The screen is 130 wide. Taking off two margins and two gaps of 5 leaves 110, so a cell
        // is about 36.7 wide and three fill the row exactly.
        const double side = (screen.width() - 20) / 3;
        for (int i = 0; i < 9; ++i) {
            const QRectF cell(screen.left() + 5 + (i % 3) * (side + 5), screen.top() + 30 + (i / 3) * (side + 5), side,
                              side);
            p.setPen(Qt::NoPen);
            p.setBrush(i == 4 ? QColor(Qt::white) : QColor(200, 200, 200));
            p.drawRect(cell);
            if (i == 4) {
                // The same module count and seed as in step 1, so the picture chosen in the album
                // shows the same code that was scanned.
                drawCode(p, cell.adjusted(4, 4, -4, -4), 21, 7u, ink);
                p.setPen(QPen(QColor(26, 173, 25), 3));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cell);
            }
        }
    } else {
        p.setBrush(QColor(222, 69, 29));
        p.drawEllipse(QPointF(screen.center().x(), screen.top() + 60), 22, 22);
        centredText(p, QRectF(screen.left(), screen.top() + 88, screen.width(), 20), QStringLiteral("Zorvik"), 13, ink,
                    true);
        // centredText() has just set an ink pen, which would outline the button.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(26, 173, 25));
        p.drawRoundedRect(QRectF(screen.left() + 15, screen.top() + 130, screen.width() - 30, 26), 4, 4);
        centredText(p, QRectF(screen.left() + 15, screen.top() + 130, screen.width() - 30, 26),
                    localized("wechat_follow"), 12, Qt::white, true);
    }
    // The step's number and what to do.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(228, 0, 59));
    p.drawEllipse(QPointF(130, 282), 14, 14);
    centredText(p, QRectF(116, 268, 28, 28), QString::number(step), 15, Qt::white, true);
    // The number's circle ends at 282 + 14 = 296 and the caption starts at 336, which keeps the
    // band around 320 clear.
    centredText(p, QRectF(0, 336, 260, 42), caption, 15, Qt::white, true);
    return pixmap;
}

// Draws afresh on every call; the caching is left to imageNamed(). The names are compared exactly
// except for the FAQ ones, which are matched by prefix and suffix.
QPixmap drawn(const QString &name)
{
    if (isPlaceholderName(name)) {
        const QSize size = placeholderSize(name);
        return placeholder(size.width(), size.height());
    }
    if (name == QLatin1String("pxw_cameraload_circle")) {
        QPixmap pixmap(58, 58);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // A ring open on one side, so that its turning shows.
        p.setPen(QPen(QColor(206, 67, 49), 4, Qt::SolidLine, Qt::RoundCap));
        // From 90 degrees, 280 degrees anticlockwise to 10, which leaves the opening at the upper
        // right.
        p.drawArc(QRectF(3, 3, 52, 52), 90 * 16, 280 * 16);
        return pixmap;
    }
    if (name == QLatin1String("pxw_cameraload")) {
        QPixmap pixmap(26, 20);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(1, 4, 24, 15), 3, 3);
        p.drawRect(QRectF(8, 1, 10, 4));
        p.setBrush(QColor(206, 67, 49));
        p.drawEllipse(QPointF(13, 11.5), 4.5, 4.5);
        return pixmap;
    }
    if (name == QLatin1String("pxw_play")) {
        QPixmap pixmap = canvas(80, 80);
        pixmap.setDevicePixelRatio(2.0);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawEllipse(QRectF(1, 1, 38, 38));
        QPainterPath triangle;
        // The corners average to about (19.7, 20), almost the circle's centre at (20, 20), so the
        // triangle looks centred although its box lies further right.
        triangle.moveTo(15, 11);
        triangle.lineTo(29, 20);
        triangle.lineTo(15, 29);
        triangle.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(triangle);
        return pixmap;
    }
    if (name == QLatin1String("wechat_bg1")) {
        QPixmap pixmap(375, 687);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 0, 687);
        gradient.setColorAt(0, QColor(14, 108, 96));
        gradient.setColorAt(1, QColor(16, 34, 46));
        // The opaque gradient covers the whole pixmap, which is why no fill comes first.
        p.fillRect(pixmap.rect(), gradient);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 14));
        p.drawEllipse(QPointF(330, 90), 140, 140);
        p.drawEllipse(QPointF(40, 600), 170, 170);
        return pixmap;
    }
    if (name == QLatin1String("pxw_zorvik_qrcode")) {
        QPixmap pixmap = canvas(596, 644);
        pixmap.setDevicePixelRatio(2.0);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0, 0, 298, 322), 10, 10);
        const QRectF code(24, 24, 250, 250);
        drawCode(p, code, 29, 20240611u, QColor(20, 20, 20));
        // Painted after the code on purpose: the white plate blanks the scatter in the middle so
        // that the badge stands clear of it.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(code.center().x() - 22, code.center().y() - 22, 44, 44), 8, 8);
        p.setBrush(QColor(222, 69, 29));
        p.drawRoundedRect(QRectF(code.center().x() - 17, code.center().y() - 17, 34, 34), 6, 6);
        centredText(p, QRectF(code.center().x() - 17, code.center().y() - 17, 34, 34), QStringLiteral("Z"), 20,
                    Qt::white, true);
        centredText(p, QRectF(0, 280, 298, 30), QStringLiteral("Zorvik"), 17, QColor(60, 60, 60), true);
        return pixmap;
    }
    if (name == QLatin1String("pxw_wechat_btn"))
        return pill(183, 42, QColor(26, 173, 25), QColor(), localized("wechat_save_qrcode"));
    if (name == QLatin1String("pxw_iknew_btn"))
        return pill(144, 36, QColor(228, 0, 59), QColor(Qt::white), localized("wechat_iknew"));
    if (name == QLatin1String("pxw_close")) {
        QPixmap pixmap = canvas(80, 70);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawEllipse(QPointF(40, 35), 14, 14);
        p.drawLine(QPointF(34, 29), QPointF(46, 41));
        p.drawLine(QPointF(46, 29), QPointF(34, 41));
        return pixmap;
    }
    if (name == QLatin1String("pxw_step_one_scan_ios"))
        return phoneStep(1, localized("wechat_step_scan"));
    if (name == QLatin1String("pxw_step_two_ablum"))
        return phoneStep(2, localized("wechat_step_album"));
    if (name == QLatin1String("pxw_step_three_public"))
        return phoneStep(3, localized("wechat_step_follow"));
    // Must be tested before the general "faq_" prefix, which would also match and draw the
    // question mark circle for the kind "logo".
    if (name.startsWith(QLatin1String("faq_logo")))
        return faqLogo(name.endsWith(QLatin1String("_zh")) ? QStringLiteral("\u5e38\u89c1\u95ee\u9898")
                                                           : QStringLiteral("FAQ"));
    if (name.startsWith(QLatin1String("faq_"))) {
        const bool highlighted = name.endsWith(QLatin1String("_sel"));
        // Takes the part between the prefix and the next underscore: "faq_camera_sel" and
        // "faq_camera" both give "camera", and only the suffix decides the highlight.
        const QString kind = name.mid(4).section(QLatin1Char('_'), 0, 0);
        return faqPicture(kind, highlighted);
    }
    return QPixmap();
}
} // namespace

// The bundle is asked on each call, before the cache, so a bundled picture is never hidden by a
// drawn one. The cache may drop an entry when it is full; the picture is then simply drawn again.
QPixmap imageNamed(const QString &name)
{
    const QPixmap bundled = ImageAssets::imageNamed(name);
    if (!bundled.isNull())
        return bundled;
    // Cells show the same stand-ins (placeholders, the play icon) over and
    // over: each is drawn once and shared.
    const QString key = artKey(name);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = drawn(name);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

QPixmap imageNamed(const QString &name, const QSize &size)
{
    // Only a placeholder with a real size and no bundled picture is drawn to measure. The rest is
    // stretched to size without keeping its proportions, and an empty size gives a null pixmap.
    if (!isPlaceholderName(name) || size.isEmpty() || !ImageAssets::imageNamed(name).isNull())
        return imageNamed(name).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Drawn at the size it is shown at: a view showing it has nothing to scale.
    const QString key = artKey(name, size);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = placeholder(size.width(), size.height());
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

// A null picture or an empty size returns picture unchanged, so the result has the asked size only
// when both are usable. Transparent parts of the picture come out black.
QPixmap aspectFill(const QPixmap &picture, const QSize &size)
{
    if (picture.isNull() || size.isEmpty())
        return picture;
    QPixmap frame(size);
    frame.fill(Qt::black);
    QPainter p(&frame);
    const QPixmap scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The scaled picture matches size on one side and overhangs on the other, so the offsets are
    // zero or negative. A 400 x 300 picture in 100 x 100 becomes 133 x 100 and is drawn from x =
    // -16, cutting both sides about equally.
    p.drawPixmap((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    return frame;
}

void setImageAfterFirstFrame(QLabel *label, const QUrl &url, const QPixmap &placeholder)
{
    if (!label)
        return;
    label->setPixmap(placeholder);
    // The label may be deleted before the callback runs, so it is held weakly and checked there.
    // The URL and the placeholder are captured by value because the references need not outlive
    // this call.
    QPointer<QLabel> guard(label);
    FirstFrame::run(label, [guard, url, placeholder] {
        if (guard)
            ImageViewLoader::setImage(guard, url, placeholder);
    });
}

} // namespace CommunityArt
