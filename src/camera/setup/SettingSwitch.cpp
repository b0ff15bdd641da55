/*
 * Paints a checkable button as a switch. QAbstractButton keeps the checked state and flips it, and
 * paintEvent works out the whole picture from that state, the enabled flag and the current size.
 */
#include "SettingSwitch.h"

#include <QPainter>

SettingSwitch::SettingSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

void SettingSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track keeps the phone's proportions inside whatever frame the row gives.
    const qreal h = height() - 2;
    // At the hinted 51 by 31, h is 29 and w is 47.85; the 25-wide knob then sits at x 3 when off
    // and 21.85 when on.
    const qreal w = qMin<qreal>(width() - 2, h * 1.65);
    const QRectF track(1, 1, w, h);
    const QColor on(76, 217, 100);
    const QColor off(229, 229, 234);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : off);
    if (!isEnabled())
        p.setOpacity(0.5);
    p.drawRoundedRect(track, h / 2, h / 2);
    const qreal knob = h - 4;
    const qreal x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}
