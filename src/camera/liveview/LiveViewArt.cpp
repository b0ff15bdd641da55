/*
 * Draws the live view's pictures with QPainter at whatever size is asked for, and paints the
 * buttons that show them. image() compares a name with fixed strings and prefixes and passes the
 * size on to a painter such as shutter(), roundIcon() or guide(). LiveViewButton keeps names, not
 * pixmaps, so paintEvent() calls image() again on each repaint, and the setters need only store a
 * value and call update(). A usable pressed picture wins over the stored image, which wins over
 * the normal name.
 */
#include "LiveViewArt.h"

#include "Localization.h"

#include <QPainter>
#include <QPainterPath>

namespace LiveViewArt {
namespace {
const QColor kRed(206, 67, 49);
const QColor kGrey(126, 126, 126);

// QPainter centres a stroke on its outline, so the ellipse is inset by half the pen width. With
// width 4 it moves in by 2 on each side and the stroke's outer edge just touches r instead of
// being cut off.
void ring(QPainter &p, const QRectF &r, const QColor &color, double width)
{
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

// The parts are fractions of r, so the glyph scales with the icon. In a 100 by 100 rect the body
// is 56 by 36 at (22, 36).
void camera(QPainter &p, const QRectF &r, const QColor &color)
{
    const QRectF body(r.left() + r.width() * 0.22, r.top() + r.height() * 0.36, r.width() * 0.56, r.height() * 0.36);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(body, 3, 3);
    // The bump starts 7% of the height above the body and is 8% high, so it overlaps the body by
    // 1% and no gap shows between them.
    p.drawRect(QRectF(body.center().x() - body.width() * 0.15, body.top() - r.height() * 0.07, body.width() * 0.3,
                      r.height() * 0.08));
    p.setBrush(QColor(40, 40, 42));
    const double lens = body.height() * 0.55;
    p.drawEllipse(QRectF(body.center().x() - lens / 2, body.center().y() - lens / 2, lens, lens));
}

void label(QPainter &p, const QRectF &r, const QString &text, const QColor &color)
{
    QFont font;
    // Text follows the icon height but stays at 8 pixels or more: height 77 gives 16, while height
    // 30 would give 6 and is raised to 8.
    font.setPixelSize(qMax(8, int(r.height() * 0.22)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    p.drawText(r.adjusted(0, r.height() * 0.6, 0, 0), Qt::AlignHCenter | Qt::AlignTop, text);
}

// State 1 matters only for video, where it swaps the disc for the stop mark. State 2 dims the
// disc, and other values draw it plain.
QPixmap shutter(const QSize &size, bool video, int state)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    ring(p, r, Qt::white, 4);
    // The insets are fixed pixels: the ring takes 4 of the 9, which leaves a clear gap of 5 at any
    // size. At 77 pixels the disc is 59 wide.
    const QRectF inner = r.adjusted(9, 9, -9, -9);
    p.setPen(Qt::NoPen);
    if (video && state == 1) { // recording: a square stop mark
        p.setBrush(kRed);
        const double s = inner.width() * 0.45;
        p.drawRoundedRect(QRectF(inner.center().x() - s / 2, inner.center().y() - s / 2, s, s), 4, 4);
    } else {
        p.setBrush(video ? (state == 2 ? kRed.darker(130) : kRed) : (state == 2 ? QColor(200, 200, 200) : Qt::white));
        p.drawEllipse(inner);
    }
    return pm;
}

// The glyph callback runs after the disc and so lands on top of it. It inherits a painter with no
// pen and the fill colour as its brush, so a glyph must set its own pen and brush or it vanishes
// into the disc.
QPixmap roundIcon(const QSize &size, const QColor &fill, const std::function<void(QPainter &, const QRectF &)> &glyph)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    glyph(p, r);
    return pm;
}

// The first-use guide of a layout: a dark veil over the screen that names the
// layout, says how its shutter works, and shows the swipe to the other layout
// with an arrow in its direction.
QPixmap guide(const QSize &size, bool photo)
{
    const GuideText text = guideText(photo);
    QPixmap pm(size);
    pm.fill(QColor(0, 0, 0, 170));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    // The swipe line sits at 35% of the height and the texts hang at fixed pixel distances from
    // it. For height 800, y is 280, the title box starts at 130 and the swipe text at 300.
    const double y = size.height() * 0.35;
    QFont font;
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(20, y - 150, w - 40, 40), Qt::AlignHCenter | Qt::AlignBottom, text.title);
    font.setPixelSize(16);
    font.setBold(false);
    // The painter keeps its own copy of the font, so each change to the local one needs another
    // setFont() to take effect.
    p.setFont(font);
    p.drawText(QRectF(30, y - 104, w - 60, 70), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text.how);

    const QPointF left(w * 0.2, y);
    const QPointF right(w * 0.8, y);
    p.setPen(QPen(Qt::white, 3, Qt::DashLine, Qt::RoundCap));
    p.drawLine(left, right);
    // The arrow's tip is the end of the line that the finger moves towards, and its base lies 16
    // pixels back towards the middle. At width 400 a swipe to the right puts the tip at 320 and
    // the base at 304.
    const QPointF tip = text.swipeDirection < 0 ? left : right;
    const double back = text.swipeDirection < 0 ? 16 : -16;
    // Without this the dashed pen would also outline the arrow head.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF() << tip << QPointF(tip.x() + back, tip.y() - 10) << QPointF(tip.x() + back, tip.y() + 10));
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(20, y + 20, w - 40, 60), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text.swipe);
    font.setPixelSize(15);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(QRectF(20, y + 80, w - 40, 40), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text.close);
    return pm;
}
} // namespace

GuideText guideText(bool photo)
{
    // A swipe to the left leads to the photo layout, one to the right back to recording.
    GuideText text;
    // Title and how describe the layout itself, while swipe describes the other one, so the flag
    // picks opposite words: true pairs "tvPhotographMode" with "lead_swipe_video".
    text.title = localized(photo ? QStringLiteral("tvPhotographMode") : QStringLiteral("tvRecordMode"));
    text.how = localized(photo ? QStringLiteral("lead_photo_how") : QStringLiteral("lead_record_how"));
    text.swipe = localized(photo ? QStringLiteral("lead_swipe_video") : QStringLiteral("lead_swipe_photo"));
    text.swipeDirection = photo ? 1 : -1;
    text.close = localized(QStringLiteral("lead_tap_to_close"));
    return text;
}

// Names are case-sensitive lookup keys and must match callers letter for letter, odd spellings
// included. The first match returns.
QPixmap image(const QString &name, const QSize &size)
{
    const QColor dark(58, 58, 62);
    if (name == QLatin1String("shutter_viode_nor"))
        return shutter(size, true, 0);
    if (name == QLatin1String("shutter_viode_pre"))
        return shutter(size, true, 1);
    if (name == QLatin1String("shutter_viode_2"))
        return shutter(size, true, 2);
    if (name == QLatin1String("shutter_nor"))
        return shutter(size, false, 0);
    // The pressed photo shutter passes 2, the dimmed look, because state 1 would look the same as
    // the normal one for photos.
    if (name == QLatin1String("shutter_pre"))
        return shutter(size, false, 2);
    // There is no "img_pre" here, so a button given that name gets a null pixmap and goes on
    // showing its normal picture while pressed.
    if (name == QLatin1String("img_nor"))
        return roundIcon(size, dark, [](QPainter &p, const QRectF &r) {
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(Qt::NoBrush);
            const QRectF frame = r.adjusted(r.width() * 0.26, r.height() * 0.3, -r.width() * 0.26, -r.height() * 0.3);
            p.drawRect(frame);
            QPolygonF hill;
            hill << QPointF(frame.left(), frame.bottom())
                 << QPointF(frame.center().x() - 2, frame.top() + frame.height() * 0.4)
                 << QPointF(frame.right(), frame.bottom());
            p.drawPolyline(hill);
        });
    const bool zhuapai = name.startsWith(QLatin1String("zhuapai_"));
    // Any suffix after "zhuapai_" is accepted: "_pre" turns the disc red, "_dis" greys the glyph
    // and its label, and the rest look normal.
    if (zhuapai || name == QLatin1String("photo_nor") || name == QLatin1String("photo_pre")) {
        const bool pressed = name.endsWith(QLatin1String("_pre"));
        const QColor glyph = name == QLatin1String("zhuapai_dis") ? kGrey : Qt::white;
        return roundIcon(size, pressed ? kRed : dark, [glyph, zhuapai](QPainter &p, const QRectF &r) {
            camera(p, r, glyph);
            if (zhuapai)
                label(p, r, QStringLiteral("PIV"), glyph);
        });
    }
    if (name == QLatin1String("time_nor") || name == QLatin1String("time_pre"))
        // Timelapse: an hourglass, time running while photos follow one another.
        return roundIcon(size, name.endsWith(QLatin1String("_pre")) ? kRed : dark, [](QPainter &p, const QRectF &r) {
            const double left = r.width() * 0.34, right = r.width() * 0.66;
            const double top = r.height() * 0.27, bottom = r.height() * 0.73, middle = r.height() / 2;
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(left - 2, top), QPointF(right + 2, top));
            p.drawLine(QPointF(left - 2, bottom), QPointF(right + 2, bottom));
            // The corner order matters: the outline passes the middle 1 pixel to the right on the
            // way down and 1 to the left on the way up, which leaves a neck 2 pixels wide instead
            // of crossing lines.
            p.drawPolygon(QPolygonF() << QPointF(left, top) << QPointF(right, top) << QPointF(r.width() / 2 + 1, middle)
                                      << QPointF(right, bottom) << QPointF(left, bottom)
                                      << QPointF(r.width() / 2 - 1, middle));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            // A small heap of sand, 3 pixels in from the sides of the glass at its base and rising
            // to 10% of the icon height.
            p.drawPolygon(QPolygonF() << QPointF(left + 3, bottom - 1) << QPointF(right - 3, bottom - 1)
                                      << QPointF(r.width() / 2, bottom - r.height() * 0.1));
        });
    // The third name also ends in "_pre", so it gets the red disc as well.
    if (name == QLatin1String("fixedtime_nor") || name == QLatin1String("fixedtime_pre") ||
        name == QLatin1String("fixedtime_pretime_pre"))
        // Self-timer: a stopwatch, one wait and then the photo.
        return roundIcon(size, name.endsWith(QLatin1String("_pre")) ? kRed : dark, [](QPainter &p, const QRectF &r) {
            // The top inset is larger than the bottom one to leave room for the stem and cap,
            // which stand 4 pixels above the dial.
            const QRectF dial = r.adjusted(r.width() * 0.28, r.height() * 0.32, -r.width() * 0.28, -r.height() * 0.24);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(dial);
            p.drawLine(QPointF(dial.center().x(), dial.top()), QPointF(dial.center().x(), dial.top() - 4));
            p.drawLine(QPointF(dial.center().x() - 3, dial.top() - 4), QPointF(dial.center().x() + 3, dial.top() - 4));
            p.drawLine(dial.center(),
                       QPointF(dial.center().x() + dial.width() * 0.22, dial.top() + dial.height() * 0.25));
        });
    if (name == QLatin1String("lianpai_nor") || name == QLatin1String("lianpai_pre"))
        return roundIcon(size, name.endsWith(QLatin1String("_pre")) ? kRed : dark, [](QPainter &p, const QRectF &r) {
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(Qt::NoBrush);
            // Each frame moves 6% right and 6% up: the left edges are at 26%, 32% and 38% of the
            // width. With no brush, the outlines behind stay visible.
            for (int i = 0; i < 3; ++i)
                p.drawRect(QRectF(r.width() * (0.26 + i * 0.06), r.height() * (0.40 - i * 0.06), r.width() * 0.34,
                                  r.height() * 0.28));
        });
    if (name == QLatin1String("back_nor") || name == QLatin1String("back_pre")) {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // There is no disc to turn red here, so the pressed look is a more transparent white.
        p.setPen(QPen(name.endsWith(QLatin1String("_pre")) ? QColor(255, 255, 255, 140) : Qt::white, 3, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
        const double cx = size.width() * 0.38, cy = size.height() / 2.0;
        p.drawPolyline(QPolygonF() << QPointF(cx + 7, cy - 11) << QPointF(cx - 4, cy) << QPointF(cx + 7, cy + 11));
        return pm;
    }
    if (name == QLatin1String("set_nor") || name == QLatin1String("set_pre")) {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = name.endsWith(QLatin1String("_pre")) ? QColor(255, 255, 255, 140) : Qt::white;
        const QPointF centre(size.width() / 2.0, size.height() / 2.0);
        p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 8; ++i) {
            // translate() and rotate() add to the current transform, so each tooth starts from the
            // saved one. Without the restore the angles and offsets would pile up.
            p.save();
            p.translate(centre);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, 8), QPointF(0, 11));
            p.restore();
        }
        p.setPen(QPen(c, 3));
        p.setBrush(Qt::NoBrush);
        // Radius 6.5 with a pen of 3 covers 5 to 8 pixels from the centre, so the teeth, drawn
        // from 8 to 11, start right at the ring's outer edge.
        p.drawEllipse(centre, 6.5, 6.5);
        return pm;
    }
    // The guides by screen height ("lead_image_photo_6", "lead_image_video_6p", ...).
    if (name == QLatin1String("lead_record") || name.startsWith(QLatin1String("lead_image_video_")))
        return guide(size, false);
    if (name == QLatin1String("lead_photo") || name.startsWith(QLatin1String("lead_image_photo_")))
        return guide(size, true);
    return QPixmap();
}
} // namespace LiveViewArt

LiveViewButton::LiveViewButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
}

// The image has to be cleared, because paintEvent() prefers it and would otherwise never reach the
// new normal name.
void LiveViewButton::setBackgroundNames(const QString &normal, const QString &pressed)
{
    m_normalName = normal;
    m_pressedName = pressed;
    m_normalImage = QImage();
    update();
}

// "<image>" matches nothing in image(), so after a null image the button draws nothing in its
// normal state.
void LiveViewButton::setNormalImage(const QImage &image)
{
    m_normalName = QStringLiteral("<image>");
    m_normalImage = image;
    update();
}

void LiveViewButton::setPressedName(const QString &pressed)
{
    m_pressedName = pressed;
    update();
}

void LiveViewButton::setCornerRadius(int radius)
{
    m_radius = radius;
    update();
}

// The base class is not called, so a text or icon set on the button is not drawn.
void LiveViewButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_radius > 0) {
        QPainterPath clip;
        // The clip follows the whole button, not pictureRect(). A radius of half the side makes a
        // square button round.
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.setClipPath(clip);
    }
    const QRect picture = pictureRect();
    const bool down = isDown() && !m_pressedName.isEmpty();
    if (down) {
        const QPixmap pm = LiveViewArt::image(m_pressedName, picture.size());
        if (!pm.isNull()) {
            p.drawPixmap(picture, pm);
            // Leaving here keeps the normal picture from being painted over the pressed one. When
            // the pressed name is unknown, control falls through to the normal picture.
            return;
        }
    }
    if (!m_normalImage.isNull()) {
        // Fill the circle with the middle of the picture.
        const QSize scaled = m_normalImage.size().scaled(picture.size(), Qt::KeepAspectRatioByExpanding);
        // The scaled image covers the picture area and is centred on it, so an offset can be
        // negative: 200 by 100 into 50 by 50 becomes 100 by 50, placed at x -25.
        const QRect target(picture.topLeft() +
                               QPoint((picture.width() - scaled.width()) / 2, (picture.height() - scaled.height()) / 2),
                           scaled);
        p.drawImage(target, m_normalImage);
        return;
    }
    const QPixmap pm = LiveViewArt::image(m_normalName, picture.size());
    if (!pm.isNull())
        p.drawPixmap(picture, pm);
}

void LiveViewButton::setPictureRect(const QRect &rect)
{
    m_pictureRect = rect;
    update();
}

QRect LiveViewButton::pictureRect() const
{
    // A rect is valid only when its width and height are at least 1, so setting an empty QRect()
    // goes back to the whole button.
    return m_pictureRect.isValid() ? m_pictureRect : rect();
}
