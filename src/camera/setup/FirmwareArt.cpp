/*
 * Supplies the firmware screens' pictures and the two widgets that paint them. imageNamed looks in
 * the bundled resources first and falls back to drawing the picture by code. The button loads both
 * its faces through it, while the circle is handed a finished pixmap. The circle has no timer of
 * its own: the caller takes an angle, for instance from nextSharedAngle, and passes it to
 * setAngle, which asks for a repaint.
 */
#include "FirmwareArt.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace {
// Chooses the drawing by exact name or by prefix. An unknown name gives a null pixmap, which both
// widgets skip when painting.
QPixmap drawn(const QString &name)
{
    if (name == QLatin1String("pxw_downloading")) {
        // A white ring with a bright arc, so that turning shows.
        QPixmap pixmap(298, 298);
        // A new QPixmap holds undefined pixels, so it is cleared before anything is drawn.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The 16 wide pen reaches 8 pixels beyond this rectangle, to 6 from the edge, so the ring
        // is not cut off.
        const QRectF ring(14, 14, 270, 270);
        p.setPen(QPen(QColor(255, 255, 255, 90), 16));
        p.drawEllipse(ring);
        p.setPen(QPen(Qt::white, 16, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree. The arc starts at twelve o'clock (90) and runs 100
        // degrees clockwise, the negative direction.
        p.drawArc(ring, 90 * 16, -100 * 16);
        return pixmap;
    }
    const bool white = name.startsWith(QLatin1String("pxw_white"));
    const bool red = name.startsWith(QLatin1String("pxw_red_load"));
    if (white || red) {
        const bool pressed = name.endsWith(QLatin1String("_pre"));
        QPixmap pixmap(600, 90);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = white ? QColor(Qt::white) : QColor(206, 67, 49);
        if (pressed)
            fill = fill.darker(white ? 112 : 125);
        p.setBrush(fill);
        p.setPen(white ? QPen(QColor(200, 200, 200), 3) : Qt::NoPen);
        p.drawRoundedRect(QRectF(2, 2, 596, 86), 14, 14);
        return pixmap;
    }
    return QPixmap();
}
} // namespace

namespace FirmwareArt {

QPixmap imageNamed(const QString &name)
{
    const QString resource = QStringLiteral(":/images/") + name;
    // The ".png" form is tried first, then the bare name, which also finds a name that already has
    // its extension. A file that exists but does not load is passed over.
    for (const QString &candidate : QStringList{resource + QStringLiteral(".png"), resource}) {
        if (QFile::exists(candidate)) {
            const QPixmap pixmap(candidate);
            if (!pixmap.isNull())
                return pixmap;
        }
    }
    return drawn(name);
}

} // namespace FirmwareArt

FirmwareCircleView::FirmwareCircleView(const QPixmap &image, QWidget *parent) : QWidget(parent), m_image(image)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void FirmwareCircleView::setAngle(int degrees)
{
    // Setting the same angle again causes no repaint.
    if (m_angle == degrees)
        return;
    m_angle = degrees;
    update();
}

int FirmwareCircleView::nextSharedAngle()
{
    static int counter = 0;
    counter += 2;
    // The first round gives 2, 4, up to 360. Then 362 restarts at 1, and later rounds run 1, 3, up
    // to 359. Each call moves the counter on for all circles.
    if (counter > 360)
        counter = 1;
    return counter;
}

void FirmwareCircleView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the widget's centre before the rotation, so the image turns about its
    // own middle. The target rectangle is shifted back by half the size to match.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(m_angle);
    const QRectF target(-width() / 2.0, -height() / 2.0, width(), height());
    p.drawPixmap(target, m_image, QRectF(m_image.rect()));
}

FirmwareImageButton::FirmwareImageButton(const QString &title, const QString &normalImage, const QString &pressedImage,
                                         const QColor &titleColour, QWidget *parent)
    : QPushButton(title, parent), m_normal(FirmwareArt::imageNamed(normalImage)),
      m_pressed(FirmwareArt::imageNamed(pressedImage)), m_titleColour(titleColour)
{
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPixelSize(17);
    setFont(f);
}

void FirmwareImageButton::setSelectedTitle(const QString &title)
{
    m_selectedTitle = title;
    update();
}

QString FirmwareImageButton::shownTitle() const
{
    // The selected title needs both the checked state and a text that is not empty; otherwise the
    // ordinary title shows.
    return isChecked() && !m_selectedTitle.isEmpty() ? m_selectedTitle : text();
}

// Draws the whole button without calling the base class, so the style adds no frame or focus mark.
void FirmwareImageButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A missing pressed image falls back to the normal one. If that is null too, only the title is
    // drawn.
    const QPixmap &face = isDown() && !m_pressed.isNull() ? m_pressed : m_normal;
    if (!face.isNull())
        p.drawPixmap(rect(), face);
    p.setPen(m_titleColour);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, shownTitle());
}
