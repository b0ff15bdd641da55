/*
 * Supplies the settings screens' pictures by name and the button that shows them. image() asks the
 * application's resources first and otherwise picks one of the drawing functions by the name.
 * SettingsImageButton stores only names and calls image() each time it paints, so a picture drawn
 * here is drawn anew on each repaint; nothing in this code caches it.
 */
#include "SettingsArt.h"

#include "ImageAssets.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kRed(206, 67, 49);

QPixmap finishBackground(bool pressed)
{
    QPixmap pixmap(300, 44);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(197, 197, 197), 1));
    p.setBrush(pressed ? QColor(225, 225, 225) : Qt::white);
    // The half-pixel inset centres the 1-wide pen on pixel middles, so the straight edges come out
    // sharp and the border stays inside the 300 by 44 pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, 299, 43), 6, 6);
    return pixmap;
}

// A round speaker button: sound waves while idle ("begin"), a stop square while ringing ("end").
QPixmap soundButton(bool ringing, bool pressed)
{
    QPixmap pixmap(120, 120);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = pressed ? kRed.darker(130) : kRed;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(4, 4, 112, 112));
    p.setBrush(Qt::white);
    if (ringing) {
        // A 36-wide square from 42 to 78, centred on the disc's middle at 60.
        p.drawRoundedRect(QRectF(42, 42, 36, 36), 4, 4);
        return pixmap;
    }
    // The outline is a small box on the left widening to a cone on the right, symmetric about y
    // 60.
    QPainterPath speaker;
    speaker.moveTo(34, 50);
    speaker.lineTo(48, 50);
    speaker.lineTo(64, 36);
    speaker.lineTo(64, 84);
    speaker.lineTo(48, 70);
    speaker.lineTo(34, 70);
    speaker.closeSubpath();
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at -50 and sweeping 100 degrees ends at +50, so both waves bulge to the right, away from the
    // speaker.
    p.drawArc(QRectF(56, 44, 24, 32), -50 * 16, 100 * 16);
    p.drawArc(QRectF(54, 34, 40, 52), -50 * 16, 100 * 16);
    return pixmap;
}

QPixmap newBadge()
{
    QPixmap pixmap(40, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    // A radius of half the height turns the rectangle into a pill.
    p.drawRoundedRect(QRectF(0, 0, 40, 20), 10, 10);
    p.setPen(Qt::white);
    QFont font;
    // Set in pixels, not points, so the word keeps its size relative to the fixed 40 by 20 badge
    // at any screen resolution.
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(0, 0, 40, 20), Qt::AlignCenter, QStringLiteral("NEW"));
    return pixmap;
}

QPixmap secureToggle(bool shown)
{
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(197, 197, 197), 3));
    p.setBrush(shown ? kRed : Qt::white);
    // The 3-wide pen reaches 1.5 beyond this rectangle, from 0.5 to 35.5, and so still fits the
    // 36-pixel pixmap.
    p.drawRoundedRect(QRectF(2, 2, 32, 32), 5, 5);
    if (shown) {
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(9, 18);
        tick.lineTo(16, 25);
        tick.lineTo(27, 11);
        p.drawPath(tick);
    }
    return pixmap;
}

QPixmap disclosure()
{
    QPixmap pixmap(8, 13);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(199, 199, 204), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Two strokes meet at (6.5, 6.5) to form the arrowhead; with the 2-wide round pen they stay
    // half a pixel inside the pixmap's edges.
    p.drawLine(QPointF(1.5, 1.5), QPointF(6.5, 6.5));
    p.drawLine(QPointF(6.5, 6.5), QPointF(1.5, 11.5));
    return pixmap;
}

} // namespace

namespace SettingsArt {

QPixmap image(const QString &name)
{
    const QPixmap resource = ImageAssets::imageNamed(name);
    if (!resource.isNull())
        return resource;
    if (name == QLatin1String("setting_finish_bg") || name == QLatin1String("setting_finish_oc"))
        return finishBackground(name.endsWith(QLatin1String("_oc")));
    // Matched by prefix, so "sound_end_oc" is the ringing form and pressed; any ending other than
    // "_oc" gives the unpressed picture.
    if (name.startsWith(QLatin1String("sound_begin")) || name.startsWith(QLatin1String("sound_end")))
        return soundButton(name.startsWith(QLatin1String("sound_end")), name.endsWith(QLatin1String("_oc")));
    if (name == QLatin1String("pxw_new"))
        return newBadge();
    if (name == QLatin1String("selecting_secure") || name == QLatin1String("selected_secure"))
        return secureToggle(name == QLatin1String("selected_secure"));
    if (name == QLatin1String("disclosure"))
        return disclosure();
    // An unknown name gives a null pixmap, which SettingsImageButton skips, leaving just its
    // title.
    return QPixmap();
}

} // namespace SettingsArt

SettingsImageButton::SettingsImageButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
}

void SettingsImageButton::setImageNames(const QString &normal, const QString &highlighted)
{
    // The names are not checked or loaded here; they are looked up when the button next paints.
    m_normal = normal;
    m_highlighted = highlighted;
    update();
}

void SettingsImageButton::setTitleColors(const QColor &normal, const QColor &highlighted)
{
    m_titleColor = normal;
    m_titleHighlightedColor = highlighted;
    update();
}

void SettingsImageButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With no highlighted name the normal picture stays while the button is held down. The title
    // colour below depends on isDown() alone and changes even then.
    const bool pressed = isDown() && !m_highlighted.isEmpty();
    const QPixmap picture = SettingsArt::image(pressed ? m_highlighted : m_normal);
    if (!picture.isNull())
        p.drawPixmap(rect(), picture);
    if (!text().isEmpty()) {
        p.setPen(isDown() ? m_titleHighlightedColor : m_titleColor);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
}
