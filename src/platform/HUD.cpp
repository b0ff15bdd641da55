/*
 * Covers a view with a child widget that paints a dark box, with a label for the text and an arc
 * in Indeterminate mode. showHUDAddedTo reuses the HUD found by HUDForView, so a second call
 * changes the first one's text and mode. A HUD being hidden is marked with the "hiding" property,
 * because it remains a child until the event loop deletes it. relayout and paintEvent each work
 * out the box size and must use the same formula.
 */
#include "HUD.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

HUD::HUD(QWidget *view) : QWidget(view)
{
    setObjectName(QStringLiteral("hud"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("hudLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
    // Qt does not resize a child along with its parent unless a layout does it, so the view's
    // resize events are watched here.
    view->installEventFilter(this);
    relayout();
}

HUD *HUD::HUDForView(QWidget *view)
{
    if (!view)
        return nullptr;
    // Direct children only: a HUD on a nested view belongs to that view.
    for (HUD *hud : view->findChildren<HUD *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!hud->property("hiding").toBool())
            return hud;
    }
    return nullptr;
}

HUD *HUD::showHUDAddedTo(QWidget *view, const QString &text, Mode mode)
{
    if (!view)
        return nullptr;
    HUD *hud = HUDForView(view);
    if (!hud)
        hud = new HUD(view);
    // The mode goes first, because setText runs relayout, which needs the mode for the box height;
    // setMode only repaints.
    hud->setMode(mode);
    hud->setText(text);
    hud->raise();
    hud->show();
    return hud;
}

bool HUD::hideHUDForView(QWidget *view)
{
    HUD *hud = HUDForView(view);
    if (!hud)
        return false;
    hud->setProperty("hiding", true);
    hud->hide();
    hud->deleteLater();
    return true;
}

HUD *HUD::showMessage(QWidget *view, const QString &text, int delayMs)
{
    HUD *hud = showHUDAddedTo(view, text, Text);
    if (hud)
        hud->hideAfterDelay(delayMs);
    return hud;
}

void HUD::setText(const QString &text)
{
    m_label->setText(text);
    relayout();
}

QString HUD::text() const
{
    return m_label->text();
}

void HUD::setMode(Mode mode)
{
    m_mode = mode;
    update();
}

void HUD::hideAfterDelay(int delayMs)
{
    // With the HUD as the timer's context, the callback is dropped if the HUD is deleted earlier.
    QTimer::singleShot(delayMs, this, [this] {
        setProperty("hiding", true);
        hide();
        deleteLater();
    });
}

bool HUD::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void HUD::relayout()
{
    auto *view = parentWidget();
    if (!view)
        return;
    setGeometry(view->rect());
    // The view's width less 40, kept between 120 and 220: a view 320 wide gives 220, one 200 wide
    // gives 160.
    const int w = qMin(220, qMax(120, view->width() - 40));
    // The width is fixed before adjustSize, since the height of a wrapped text depends on it.
    m_label->setFixedWidth(w - 24);
    m_label->adjustSize();
    const int h = m_label->height() + (m_mode == Indeterminate ? 60 : 24);
    // Leaves 12 pixels under the text. In a view 480 high, a text 18 high in Indeterminate mode
    // makes a box of 78 from 201 to 279; the label starts at 249 and ends at 267.
    m_label->move((width() - m_label->width()) / 2, (height() - h) / 2 + h - m_label->height() - 12);
}

void HUD::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = qMin(220, qMax(120, width() - 40));
    const int h = m_label->height() + (m_mode == Indeterminate ? 60 : 24);
    const QRect box((width() - w) / 2, (height() - h) / 2, w, h);
    p.setBrush(QColor(0, 0, 0, 200));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(box, 10, 10);
    if (m_mode == Indeterminate) {
        p.setPen(QPen(Qt::white, 3));
        // Qt counts arc angles in sixteenths of a degree, so this is three quarters of a circle.
        p.drawArc(QRect(box.center().x() - 14, box.top() + 12, 28, 28), 0, 270 * 16);
    }
}
