/*
 * Draws the two pictures of the connect and failure screens with QPainter and builds their buttons
 * from style sheets. image() picks a picture by name and paints it afresh at each call, so a
 * caller that shows it often does better to keep the pixmap. imageButton() takes its colours from
 * lookFor() and its font from boldFont(). Screen sizes come from MainScreen and fonts from Fonts;
 * nothing is kept here between calls.
 */
#include "CameraScreenArt.h"

#include "Fonts.h"
#include "MainScreen.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QtMath>

namespace CameraScreenArt {

int screenWidth()
{
    return MainScreen::width();
}

int screenHeight()
{
    return MainScreen::height();
}

namespace {
QPixmap loadingCircle()
{
    QPixmap pixmap(149, 149);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The 6-wide pen straddles the outline, so a ring from 8 to 141 paints from 5 to 144 and stays
    // inside the 149 pixels. Its centre, 74.5, is the pixmap's own, so the picture can turn about
    // its middle without wobbling.
    const QRectF ring(8, 8, 133, 133);
    p.setPen(QPen(QColor(255, 255, 255, 60), 6));
    p.drawEllipse(ring);
    // A bright arc that fades along its length, so the turn is visible.
    QConicalGradient gradient(ring.center(), 90);
    gradient.setColorAt(0.0, QColor(255, 255, 255, 255));
    gradient.setColorAt(0.35, QColor(255, 255, 255, 0));
    p.setPen(QPen(QBrush(gradient), 6, Qt::SolidLine, Qt::RoundCap));
    // Arc angles are in sixteenths of a degree, anticlockwise. From the top the arc spans 126
    // degrees, 0.35 of a turn, and so ends where the gradient reaches alpha 0.
    p.drawArc(ring, 90 * 16, 126 * 16);
    return pixmap;
}

QPixmap failLink()
{
    QPixmap pixmap(160, 120);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grey(177, 178, 180);
    p.setPen(QPen(grey, 8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Two chain links pulled apart.
    p.save();
    // Moving the origin before rotating lets each link, a rectangle centred on 0,0, turn about its
    // own middle; restore() brings back pixmap coordinates for the next part.
    p.translate(48, 64);
    p.rotate(-35);
    p.drawRoundedRect(QRectF(-34, -15, 68, 30), 15, 15);
    p.restore();
    p.save();
    p.translate(112, 56);
    p.rotate(-35);
    p.drawRoundedRect(QRectF(-34, -15, 68, 30), 15, 15);
    p.restore();
    // The break between them.
    p.setPen(QPen(QColor(224, 153, 146), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(74, 30), QPointF(70, 18));
    p.drawLine(QPointF(84, 28), QPointF(90, 16));
    p.drawLine(QPointF(78, 98), QPointF(74, 110));
    p.drawLine(QPointF(88, 96), QPointF(94, 106));
    return pixmap;
}

struct ButtonLook
{
    QString normal;
    QString pressed;
    QString radius;
};

// Every base but the two tested here, "wrongRif" included, gets the red look.
ButtonLook lookFor(const QString &base)
{
    if (base == QLatin1String("fanhui"))
        return {QStringLiteral("border: 1px solid rgba(255,255,255,200); background: transparent;"),
                QStringLiteral("border: 1px solid white; background: rgba(255,255,255,60);"), QStringLiteral("20px")};
    if (base == QLatin1String("wrongLef"))
        return {QStringLiteral("background: rgb(96, 101, 108); border: none;"),
                QStringLiteral("background: rgb(120, 126, 134); border: none;"), QStringLiteral("0px")};
    return {QStringLiteral("background: rgb(206, 67, 49); border: none;"),
            QStringLiteral("background: rgb(170, 52, 38); border: none;"), QStringLiteral("0px")};
}
} // namespace

QPixmap image(const QString &name)
{
    if (name == QLatin1String("loading_circle"))
        return loadingCircle();
    if (name == QLatin1String("fail_link"))
        return failLink();
    return QPixmap();
}

QPushButton *imageButton(const QString &title, const QString &base, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    const ButtonLook look = lookFor(base);
    button->setFont(boldFont(15));
    // The radius stands in the normal rule alone; a pressed button still matches that rule and
    // keeps its corners.
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; %1 border-radius: %3; }"
                                         "QPushButton:pressed { %2 }")
                              .arg(look.normal, look.pressed, look.radius));
    button->setProperty("normalImage", QString(base + QStringLiteral("_nor")));
    button->setProperty("highlightedImage", QString(base + QStringLiteral("_pre")));
    return button;
}

QFont boldFont(int pointSize)
{
    return Fonts::face(Fonts::Face::HelveticaBold, pointSize);
}

QFont plainFont(int pointSize)
{
    return Fonts::face(Fonts::Face::Helvetica, pointSize);
}

QFont systemFont(int pointSize)
{
    return Fonts::face(Fonts::Face::System, pointSize);
}

} // namespace CameraScreenArt
