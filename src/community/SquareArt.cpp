/*
 * Returns a picture for a name, taking the bundled asset first and painting one with QPainter when
 * the bundle has none. The painted pictures are chosen by comparing names in drawn, which hands
 * the larger ones to a helper and paints the small icons in place. Icons have fixed pixel sizes,
 * while the full-screen pictures scale with the requested size or, without one, with the main
 * screen. Painted results are not kept, so each request paints again.
 */
#include "SquareArt.h"

#include "ImageAssets.h"
#include "Localization.h"
#include "MainScreen.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace SquareArt {

namespace {
const QColor kRed(206, 67, 49);

// A new QPixmap has undefined content, so it must be cleared before shapes with soft edges are
// drawn on it. The two full-screen pictures skip this because they cover their whole area
// themselves.
QPixmap canvas(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A default QSize is -1 x -1 and therefore invalid, which selects the screen's size.
QSize screenSize(const QSize &size)
{
    return size.isValid() ? size : MainScreen::size();
}

// Draws three arcs at a third, two thirds and the whole of radius, then a dot at base. QPainter
// measures angles in sixteenths of a degree, anticlockwise from three o'clock, so 45 and 90 give a
// quarter circle opening upwards. The painter is left with no pen and a filled brush, so callers
// must set their own before drawing lines again.
void wifiArcs(QPainter &p, const QPointF &base, double radius, double width, const QColor &color)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        const double r = radius * i / 3.0;
        p.drawArc(QRectF(base.x() - r, base.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(base, width * 0.9, width * 0.9);
}

// Paints from back to front: sky, sun, far ridge, near ridge. Points are fractions of the size, so
// the scene stretches to fit any shape of screen.
QPixmap mineBackground(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(38, 62, 92));
    sky.setColorAt(0.45, QColor(92, 112, 138));
    sky.setColorAt(1, QColor(24, 28, 34));
    p.fillRect(pixmap.rect(), sky);
    const double w = size.width();
    const double h = size.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 214, 150, 200));
    p.drawEllipse(QPointF(w * 0.72, h * 0.16), w * 0.07, w * 0.07);
    QPainterPath far;
    far.moveTo(0, h * 0.36);
    far.lineTo(w * 0.22, h * 0.22);
    far.lineTo(w * 0.42, h * 0.31);
    far.lineTo(w * 0.63, h * 0.2);
    far.lineTo(w, h * 0.33);
    // The outline runs down to the bottom corners, so the ridge fills everything below its crest.
    far.lineTo(w, h);
    far.lineTo(0, h);
    far.closeSubpath();
    p.setBrush(QColor(52, 66, 84));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(0, h * 0.3);
    near.lineTo(w * 0.3, h * 0.26);
    near.lineTo(w * 0.55, h * 0.3);
    near.lineTo(w * 0.8, h * 0.24);
    near.lineTo(w, h * 0.28);
    near.lineTo(w, h);
    near.lineTo(0, h);
    near.closeSubpath();
    p.setBrush(QColor(30, 36, 46));
    // Lowers only what is drawn after it. The near crest starts at 0.30 + 0.06 = 0.36 of the
    // height, level with the far one at the left edge, and the part pushed below the picture is
    // clipped.
    p.translate(0, h * 0.06);
    p.drawPath(near);
    return pixmap;
}

// The shapes overlap, so their order matters: body, lens rings from large to small, highlight,
// then the red light and the dark panel with its signal arcs.
QPixmap actionCamera()
{
    QPixmap pixmap = canvas(200, 140);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(20, 22, 160, 108), 18, 18);
    p.drawRoundedRect(QRectF(130, 10, 34, 16), 4, 4); // shutter
    p.setBrush(QColor(40, 40, 44));
    p.drawEllipse(QPointF(72, 76), 38, 38);
    p.setBrush(QColor(70, 90, 120));
    p.drawEllipse(QPointF(72, 76), 24, 24);
    p.setBrush(QColor(200, 220, 255, 160));
    p.drawEllipse(QPointF(64, 68), 7, 7);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(150, 52), 6, 6);
    p.setBrush(QColor(40, 40, 44));
    p.drawRoundedRect(QRectF(128, 72, 36, 40), 4, 4);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Two arcs of radius 5 and 10 around (146, 98); the larger one's top is at y = 88, inside the
    // panel that spans 72 to 112.
    for (int i = 1; i <= 2; ++i) {
        const double r = 5.0 * i;
        p.drawArc(QRectF(146 - r, 98 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
    return pixmap;
}

// Only the heading depends on language: "zh" gives the Chinese one and anything else "Wi-Fi". The
// font size is in pixels, so the text keeps its fit in the fixed drawing whatever the screen's
// resolution.
QPixmap phone(const QString &language)
{
    QPixmap pixmap = canvas(120, 166);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 34));
    p.drawRoundedRect(QRectF(10, 0, 100, 166), 14, 14);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(16, 16, 88, 134), 3, 3);
    QFont font;
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(60, 60, 60));
    p.drawText(QRectF(20, 18, 80, 14), Qt::AlignLeft | Qt::AlignVCenter,
               language == QLatin1String("zh") ? QStringLiteral("无线局域网") : QStringLiteral("Wi-Fi"));
    const QStringList networks{QStringLiteral("Q47_0001"), QStringLiteral("Home"), QStringLiteral("Office")};
    font.setBold(false);
    // The painter holds its own copy of the font, so the change of weight has to be set again.
    p.setFont(font);
    for (int i = 0; i < networks.size(); ++i) {
        // Rows are 22 high from y = 36, so the three end at 102, well inside the white area that
        // reaches 150. The first row gets the tint and the tick that mark it as the chosen
        // network.
        const QRectF row(16, 36 + i * 22, 88, 22);
        if (i == 0)
            p.fillRect(row, QColor(32, 181, 163, 60));
        p.setPen(QColor(225, 225, 225));
        p.drawLine(row.bottomLeft(), row.bottomRight());
        p.setPen(QColor(40, 40, 40));
        // Leaves 14 on the left for the tick and 16 on the right for the signal symbol.
        p.drawText(row.adjusted(14, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, networks.at(i));
        if (i == 0) {
            p.setPen(QPen(QColor(32, 181, 163), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF() << QPointF(row.left() + 4, row.center().y())
                                       << QPointF(row.left() + 7, row.center().y() + 3)
                                       << QPointF(row.left() + 11, row.center().y() - 4));
        }
        wifiArcs(p, QPointF(row.right() - 9, row.center().y() + 4), 9, 1.5, QColor(90, 90, 90));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 74));
    p.drawEllipse(QPointF(60, 158), 4, 4);
    return pixmap;
}

QPixmap nextButton(bool pressed)
{
    QPixmap pixmap = canvas(290, 50);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is inset by 1 so that the 2 wide pen covers 0 to 2 and is not cut at the edge. A
    // radius of 24, half of the 48 height, makes the ends round. Pressed, the border fades and the
    // fill grows stronger.
    p.setPen(QPen(pressed ? QColor(255, 255, 255, 150) : Qt::white, 2));
    p.setBrush(pressed ? QColor(255, 255, 255, 60) : QColor(255, 255, 255, 25));
    p.drawRoundedRect(QRectF(1, 1, 288, 48), 24, 24);
    return pixmap;
}

// Lays a dark translucent sheet over the page with two tips, each a dashed mark, an arrow and a
// text, and a closing hint in the middle.
QPixmap leadImage(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor(0, 0, 0, 190));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    QFont font;
    font.setPixelSize(17);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The two pages, at the segments of the bar.
    p.setPen(QPen(Qt::white, 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // Spans two fifths of the width around the centre plus 6 on either side: for a width of 320 it
    // runs from x = 90 to 230.
    p.drawRoundedRect(QRectF(w / 2 - w / 5 - 6, 4, 2 * w / 5 + 12, 36), 18, 18);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(w / 2, 46), QPointF(w / 2, 92));
    p.drawPolyline(QPolygonF() << QPointF(w / 2 - 6, 54) << QPointF(w / 2, 46) << QPointF(w / 2 + 6, 54));
    p.setPen(Qt::white);
    p.drawText(QRectF(24, 100, w - 48, 80), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               localized("lead_sns_pages"));
    // The camera button at the foot.
    const double side = 49.0 * w / 320.0;
    // The footer's place on its page, which starts under the 44-point bar.
    const QPointF button(w / 2, 44 + h - side / 2 - 44 - 20);
    p.setPen(QPen(Qt::white, 2, Qt::DashLine));
    p.drawEllipse(button, side / 2 + 8, side / 2 + 8);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // In the same example the arrow runs from 435 down to 485, ending 6 above the dashed ring,
    // whose top is at 491.
    const double arrowEnd = button.y() - side / 2 - 14;
    p.drawLine(QPointF(w / 2, arrowEnd - 50), QPointF(w / 2, arrowEnd));
    p.drawPolyline(QPolygonF() << QPointF(w / 2 - 6, arrowEnd - 8) << QPointF(w / 2, arrowEnd)
                               << QPointF(w / 2 + 6, arrowEnd - 8));
    p.setPen(Qt::white);
    // Aligned to the bottom of its box, so a longer translation grows upwards, away from the
    // arrow.
    p.drawText(QRectF(24, arrowEnd - 140, w - 48, 84), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
               localized("lead_sns_camera"));
    font.setPixelSize(14);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(220, 220, 220));
    p.drawText(QRectF(0, h / 2 - 20, w, 40), Qt::AlignCenter, localized("lead_tap_to_close"));
    return pixmap;
}

// Full names are compared exactly, but the lead and phone pictures match by prefix, so variants
// with other endings share one drawing. An unknown name gives a null pixmap, which callers can
// test for.
QPixmap drawn(const QString &name, const QSize &size)
{
    if (name == QLatin1String("pxw_pot")) {
        QPixmap pixmap = canvas(28, 4);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0, 0, 28, 4), 2, 2);
        return pixmap;
    }
    if (name == QLatin1String("pxw_nav_more_nor")) {
        QPixmap pixmap = canvas(24, 24);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(5 + i * 7, 12), 2.5, 2.5);
        return pixmap;
    }
    if (name == QLatin1String("mine_background.jpg"))
        return mineBackground(screenSize(size));
    if (name == QLatin1String("pxw_WIFI")) {
        QPixmap pixmap = canvas(64, 50);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The outer arc's top is at 44 - 40 = 4, which leaves room for half of the 5 wide pen.
        wifiArcs(p, QPointF(32, 44), 40, 5, QColor(150, 150, 150));
        p.setPen(QPen(kRed, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 6), QPointF(50, 46));
        return pixmap;
    }
    if (name == QLatin1String("pxw_content_more")) {
        QPixmap pixmap = canvas(52, 22);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(200, 200, 200), 1));
        p.setBrush(Qt::NoBrush);
        // Half-pixel offsets centre the 1 wide pen on whole pixels, which keeps the straight edges
        // sharp.
        p.drawRoundedRect(QRectF(0.5, 0.5, 51, 21), 10.5, 10.5);
        p.setPen(QPen(QColor(200, 200, 200), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF() << QPointF(42, 7) << QPointF(46, 11) << QPointF(42, 15));
        return pixmap;
    }
    if (name.startsWith(QLatin1String("lead_image_sns")))
        return leadImage(screenSize(size));
    if (name == QLatin1String("pxw_camera"))
        return actionCamera();
    if (name == QLatin1String("pxw_guide_wifi")) {
        QPixmap pixmap = canvas(160, 120);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        wifiArcs(p, QPointF(80, 108), 96, 12, Qt::white);
        return pixmap;
    }
    if (name.startsWith(QLatin1String("pxw_phone")))
        return phone(name.endsWith(QLatin1String("_zh")) ? QStringLiteral("zh") : QStringLiteral("en"));
    if (name == QLatin1String("pxw_next_nor") || name == QLatin1String("pxw_next_pre"))
        return nextButton(name.endsWith(QLatin1String("_pre")));
    return QPixmap();
}
} // namespace

// size has no effect on a bundled picture, which comes back as the asset lookup returned it.
QPixmap imageNamed(const QString &name, const QSize &size)
{
    const QPixmap bundled = ImageAssets::imageNamed(name);
    return bundled.isNull() ? drawn(name, size) : bundled;
}

} // namespace SquareArt
