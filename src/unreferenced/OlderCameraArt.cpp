/*
 * Supplies camera pictures by name: image() prefers a bundled asset scaled to the requested size
 * and otherwise has drawn() paint a substitute. drawn() maps the name to a painter, in many cases
 * round(), which lays a face and passes the centred disc to a glyph function. Glyphs work in
 * fractions of that rectangle, so they scale with the button, while pen widths stay fixed in
 * pixels. The opacity helpers at the end keep their state in the widget's graphics effect.
 */
#include "OlderCameraArt.h"

#include "ImageAssets.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <functional>

namespace OlderCameraArt {
namespace {

// The face picked in drawn() is kDark, or kRed for a pressed name; kRed is also the shutter's
// centre.
const QColor kRed(206, 67, 49);
const QColor kDark(58, 58, 62);
const QColor kGrey(126, 126, 126);
const QColor kGreen(76, 217, 100);

using Glyph = std::function<void(QPainter &, const QRectF &, const QColor &)>;

bool isPressedName(const QString &name)
{
    // The marker can sit inside a name, as in "fast_oc_ok", so a suffix test alone would miss it.
    return name.contains(QLatin1String("_oc")) || name.endsWith(QLatin1String("_pre"));
}

QPixmap canvas(const QSize &size)
{
    // At least 1 x 1, since a null pixmap cannot be painted on. The fill is needed because a new
    // pixmap's pixels are undefined.
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    pm.fill(Qt::transparent);
    return pm;
}

// A round button face with a white (or grey) glyph.
QPixmap round(const QSize &size, const QColor &fill, const QColor &ink, const Glyph &glyph)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    const double side = qMin(r.width(), r.height());
    // The largest centred circle: 60 x 40 gives a 40-pixel disc from x = 10 to 50.
    const QRectF disc(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The 1-pixel inset keeps the smoothed edge inside the pixmap; the glyph still measures from
    // the full disc.
    p.drawEllipse(disc.adjusted(1, 1, -1, -1));
    glyph(p, disc, ink);
    return pm;
}

void cameraGlyph(QPainter &p, const QRectF &r, const QColor &ink)
{
    const QRectF body(r.left() + r.width() * 0.24, r.top() + r.height() * 0.36, r.width() * 0.52, r.height() * 0.34);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(body, 3, 3);
    // The hump reaches slightly into the body, so no seam shows: on a 40-pixel disc it is 3.2 high
    // and starts 2.8 above.
    p.drawRect(QRectF(body.center().x() - body.width() * 0.16, body.top() - r.height() * 0.07, body.width() * 0.32,
                      r.height() * 0.08));
    // The lens takes kDark, whatever the face, so it looks like a hole on an unpressed button.
    p.setBrush(kDark);
    const double lens = body.height() * 0.56;
    p.drawEllipse(QRectF(body.center().x() - lens / 2, body.center().y() - lens / 2, lens, lens));
}

void clockGlyph(QPainter &p, const QRectF &r, const QColor &ink, bool arrow)
{
    const QRectF dial = r.adjusted(r.width() * 0.27, r.height() * 0.27, -r.width() * 0.27, -r.height() * 0.27);
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(dial);
    p.drawLine(dial.center(), QPointF(dial.center().x(), dial.top() + 3));
    p.drawLine(dial.center(), QPointF(dial.right() - 3, dial.center().y()));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this runs
    // from 30 to 150 degrees, over the top of the dial and 4 pixels outside it.
    if (arrow)
        p.drawArc(dial.adjusted(-4, -4, 4, 4), 30 * 16, 120 * 16);
}

void stackGlyph(QPainter &p, const QRectF &r, const QColor &ink)
{
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    const double w = r.width() * 0.34;
    const double h = r.height() * 0.26;
    // Later outlines step 4 pixels right and down whatever the size; at 40 pixels they start at x
    // = 10.4, 14.4 and 18.4.
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(r.left() + r.width() * 0.26 + i * 4, r.top() + r.height() * 0.30 + i * 4, w, h));
}

void crossGlyph(QPainter &p, const QRectF &r, const QColor &ink)
{
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    const QRectF g = r.adjusted(r.width() * 0.33, r.height() * 0.33, -r.width() * 0.33, -r.height() * 0.33);
    p.drawLine(g.topLeft(), g.bottomRight());
    p.drawLine(g.topRight(), g.bottomLeft());
}

void tickGlyph(QPainter &p, const QRectF &r, const QColor &ink)
{
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // round() leaves its face brush set, which would fill the open path.
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // On a 40-pixel disc: (11.2, 20.8), down to (17.6, 27.2), up to (28.8, 14.4).
    path.moveTo(r.left() + r.width() * 0.28, r.top() + r.height() * 0.52);
    path.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.68);
    path.lineTo(r.left() + r.width() * 0.72, r.top() + r.height() * 0.36);
    p.drawPath(path);
}

void pictureGlyph(QPainter &p, const QRectF &r, const QColor &ink)
{
    const QRectF frame = r.adjusted(r.width() * 0.26, r.height() * 0.3, -r.width() * 0.26, -r.height() * 0.3);
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    QPolygonF hill;
    hill << QPointF(frame.left(), frame.bottom()) << QPointF(frame.center().x() - 2, frame.top() + frame.height() * 0.4)
         << QPointF(frame.right(), frame.bottom());
    p.drawPolyline(hill);
}

void pencilGlyph(QPainter &p, const QRectF &r, const QColor &ink)
{
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.left() + r.width() * 0.32, r.bottom() - r.height() * 0.32),
               QPointF(r.right() - r.width() * 0.32, r.top() + r.height() * 0.32));
    p.setPen(QPen(ink, 1.5));
    p.drawLine(QPointF(r.left() + r.width() * 0.28, r.bottom() - r.height() * 0.26),
               QPointF(r.right() - r.width() * 0.28, r.bottom() - r.height() * 0.26));
}

void gearGlyph(QPainter &p, const QRectF &r, const QColor &ink)
{
    const QPointF c = r.center();
    const double outer = r.width() * 0.34;
    p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
    // Eight teeth, 45 degrees apart. save() and restore() undo the shift and turn each time;
    // otherwise they would add up from tooth to tooth.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45);
        p.drawLine(QPointF(0, outer * 0.7), QPointF(0, outer));
        p.restore();
    }
    p.setPen(QPen(ink, 3));
    p.setBrush(Qt::NoBrush);
    // With the 3-pixel pen the ring meets the teeth: on a 40-pixel disc its outer edge is at about
    // 9.9 and they start at 9.5.
    p.drawEllipse(c, outer * 0.62, outer * 0.62);
}

QPixmap battery(const QSize &size, int bars, bool full)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(1, 1, size.width() - 4, size.height() - 2);
    p.setPen(QPen(Qt::white, 1.5));
    // A full battery is a green body, so its caller passes no bars.
    p.setBrush(full ? kGreen : Qt::transparent);
    p.drawRoundedRect(body, 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(size.width() - 3, size.height() * 0.3, 2, size.height() * 0.4));
    p.setBrush(kGreen);
    // Each bar gets a third of the inside less a 1-pixel gap: a 24 x 12 picture has w = 5.33, bars
    // 4.33 wide, and three of them fill the body.
    const double w = (body.width() - 4) / 3.0;
    for (int i = 0; i < bars; ++i)
        p.drawRect(QRectF(body.left() + 2 + i * w, body.top() + 2, w - 1, body.height() - 4));
    return pm;
}

QPixmap roundedFace(const QSize &size, const QColor &fill, double radius)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), radius, radius);
    return pm;
}

QPixmap splashBackground(const QSize &size)
{
    // Not cleared to transparent as canvas() does, because the gradient covers the whole pixmap.
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(24, 32, 64));
    sky.setColorAt(0.6, QColor(150, 70, 60));
    sky.setColorAt(1, QColor(230, 150, 80));
    p.fillRect(pm.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 150, 200));
    p.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.62), 34, 34);
    QPainterPath hills;
    hills.moveTo(0, size.height());
    hills.lineTo(0, size.height() * 0.72);
    hills.cubicTo(size.width() * 0.3, size.height() * 0.62, size.width() * 0.5, size.height() * 0.8, size.width(),
                  size.height() * 0.7);
    hills.lineTo(size.width(), size.height());
    p.setBrush(QColor(30, 30, 40));
    p.drawPath(hills);
    return pm;
}

QPixmap operationDisc(const QSize &size, bool small)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (small) {
        p.setPen(QPen(QColor(255, 255, 255, 90), 3));
        p.setBrush(QColor(40, 40, 44));
        p.drawEllipse(QRectF(2, 2, size.width() - 4, size.height() - 4));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(28, 28, 28, 230));
        // Width sets both diameters, so a picture half as high as wide shows only the upper half
        // of the disc.
        p.drawEllipse(QRectF(0, 0, size.width(), size.width()));
    }
    return pm;
}

QPixmap shutter(const QSize &size, bool recording)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = qMin(size.width(), size.height());
    const QRectF r((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    p.setPen(QPen(Qt::white, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    if (recording) {
        const double s = side * 0.36;
        p.drawRoundedRect(QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), 4, 4);
    } else {
        // Leaves a 5-pixel gap inside the ring, which ends 4 pixels in.
        p.drawEllipse(r.adjusted(9, 9, -9, -9));
    }
    return pm;
}

QPixmap drawn(const QString &name, const QSize &size)
{
    // Names are tested in order and the first match returns. A name that matches nothing gives a
    // null pixmap.
    const bool pressed = isPressedName(name);
    const QColor face = pressed ? kRed : kDark;
    using namespace std::placeholders;
    if (name == QLatin1String("stylebtn_oc"))
        return roundedFace(size, kRed, size.height() / 2.0);
    if (name == QLatin1String("link_camera_bg") || name == QLatin1String("link_camera_bg_oc"))
        return roundedFace(size, pressed ? kRed.darker(130) : kRed, 6);
    // Compares the name because pressed is true for "setting_oc_bg", which takes the translucent
    // face.
    if (name == QLatin1String("setting_oc_bg") || name == QLatin1String("setting_bg"))
        return round(size, name == QLatin1String("setting_bg") ? kRed.darker(130) : QColor(0, 0, 0, 40), Qt::white,
                     gearGlyph);
    if (name == QLatin1String("back") || name == QLatin1String("back_oc"))
        return round(size, pressed ? kRed.darker(130) : QColor(0, 0, 0, 40), Qt::white,
                     [](QPainter &p, const QRectF &r, const QColor &ink) {
                         p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                         const QPointF c = r.center();
                         p.drawLine(QPointF(c.x() + 4, c.y() - 9), QPointF(c.x() - 5, c.y()));
                         p.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 4, c.y() + 9));
                     });
    // The character after "battery" is the bar count: "battery2.png" gives 2, and one that is no
    // digit gives 0.
    if (name.startsWith(QLatin1String("battery")) && name.endsWith(QLatin1String(".png")))
        return battery(size, name.mid(7, 1).toInt(), false);
    if (name == QLatin1String("battery_full"))
        return battery(size, 0, true);
    if (name == QLatin1String("begin_bg"))
        return splashBackground(size);
    if (name == QLatin1String("operation_bg") || name == QLatin1String("operation_small_bg"))
        return operationDisc(size, name == QLatin1String("operation_small_bg"));
    if (name == QLatin1String("record_bg") || name == QLatin1String("success_bg"))
        return shutter(size, name == QLatin1String("success_bg"));
    if (name == QLatin1String("default_photo"))
        return round(size, QColor(90, 90, 96), Qt::white, pictureGlyph);
    if (name == QLatin1String("icon")) {
        // A square photo placeholder.
        QPixmap pm = roundedFace(size, QColor(70, 70, 76), 2);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        pictureGlyph(p, QRectF(0, 0, size.width(), size.height()), QColor(170, 170, 176));
        return pm;
    }
    if (name.startsWith(QLatin1String("zhuapai_")) || name.startsWith(QLatin1String("capture_")))
        return round(size, face, name == QLatin1String("zhuapai_dis") ? kGrey : QColor(Qt::white), cameraGlyph);
    if (name == QLatin1String("fast_cancel") || name == QLatin1String("fast_oc_cancel"))
        return round(size, face, Qt::white, crossGlyph);
    if (name == QLatin1String("fast_ok") || name == QLatin1String("fast_oc_ok"))
        return round(size, face, Qt::white, tickGlyph);
    // bind supplies clockGlyph's fourth argument, so it fits the three-argument Glyph; the outer
    // arc is drawn for the timing names only.
    if (name.startsWith(QLatin1String("timing_photo")) || name.startsWith(QLatin1String("delay_")))
        return round(size, face, Qt::white,
                     std::bind(clockGlyph, _1, _2, _3, name.startsWith(QLatin1String("timing"))));
    if (name.startsWith(QLatin1String("continuous_photo")))
        return round(size, face, Qt::white, stackGlyph);
    if (name == QLatin1String("edit_nor") || name == QLatin1String("edit_pre"))
        return round(size, face, Qt::white, pencilGlyph);
    if (name == QLatin1String("photoSelect_bg"))
        return round(size, kRed, Qt::white, tickGlyph);
    return QPixmap();
}

} // namespace

QSize naturalSize(const QString &name)
{
    // A bundled picture decides its own size; drawn ones have no inherent size and get a fixed
    // default.
    const QPixmap bundled = ImageAssets::imageNamed(name);
    if (!bundled.isNull())
        return bundled.size();
    if (name == QLatin1String("begin_bg"))
        return QSize(320, 568);
    return QSize(40, 40);
}

QPixmap image(const QString &name, const QSize &size)
{
    // isEmpty() is true if either side is zero or less, so drawn() gets at least 1 x 1.
    if (name.isEmpty() || size.isEmpty())
        return QPixmap();
    const QPixmap bundled = ImageAssets::imageNamed(name);
    if (!bundled.isNull())
        return bundled.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return drawn(name, size);
}

QFont font(Fonts::Face face, int pointSize)
{
    return Fonts::face(face, pointSize);
}

void setAlpha(QWidget *view, double value)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    // The view owns its effect. One of another type fails the cast and is deleted when
    // setGraphicsEffect replaces it; an opacity effect is reused.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(value);
    // As on the phone, a fully transparent view takes no touches.
    view->setAttribute(Qt::WA_TransparentForMouseEvents, value <= 0.0);
}

double alpha(const QWidget *view)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    // A view without an opacity effect counts as fully opaque.
    return effect ? effect->opacity() : 1.0;
}

} // namespace OlderCameraArt
