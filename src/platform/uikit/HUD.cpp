/*
 * Covers a view with a child widget that draws a rounded box holding a label and, by mode, an arc
 * or a custom widget. The static functions look among the view's direct children for a HUD to
 * reuse, or create one, and the setters store a value and then lay out or repaint. boxRect() is
 * shared by relayout(), which places the children, and paintEvent(), which draws the box, so the
 * two agree. A HUD on its way out carries the property "hiding", and lookups skip it until it is
 * deleted.
 */
#include "HUD.h"
#include "Clock.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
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
    // Qt does not resize a child along with its parent, so the HUD watches the view's resize
    // events. view must not be null here; the static functions check it first.
    view->installEventFilter(this);
    relayout();
}

HUD *HUD::HUDForView(QWidget *view)
{
    if (!view)
        return nullptr;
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
    // deleteLater() leaves the HUD among the view's children until the event loop runs. Without
    // this mark, a show in the meantime would reuse an object about to be deleted.
    hud->setProperty("hiding", true);
    hud->hide();
    hud->deleteLater();
    return true;
}

HUD *HUD::addHUDTo(QWidget *view, const QString &text, Mode mode)
{
    if (!view)
        return nullptr;
    auto *hud = new HUD(view);
    hud->setMode(mode);
    hud->setText(text);
    hud->raise();
    hud->show();
    return hud;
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
    relayout();
    update();
}

void HUD::hideAfterDelay(int delayMs)
{
    Clock::singleShot(delayMs, this, [this] { hideNow(); });
}

void HUD::hideNow()
{
    setProperty("hiding", true);
    hide();
    deleteLater();
}

void HUD::setMargin(int margin)
{
    m_margin = margin;
    relayout();
}

void HUD::setYOffset(int offset)
{
    m_yOffset = offset;
    relayout();
}

void HUD::setCustomView(QWidget *view)
{
    if (m_customView)
        m_customView->deleteLater();
    m_customView = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    relayout();
}

void HUD::setMinSize(const QSize &size)
{
    m_minSize = size;
    relayout();
    update();
}

void HUD::setDimBackground(bool dim)
{
    m_dim = dim;
    update();
}

void HUD::setUserInteractionEnabled(bool enabled)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

QRect HUD::boxRect() const
{
    // A view 320 wide gives min(220, 280) = 220, one 200 wide gives 160, and one 100 wide gives
    // the floor of 120. The default m_minSize is an invalid size of -1 by -1, so it changes
    // nothing.
    const int w = qMax(m_minSize.width(), qMin(220, qMax(120, width() - 40)));
    int extra = 2 * m_margin;
    if (m_mode == Indeterminate)
        extra += 36;
    else if (m_mode == CustomView && m_customView)
        extra += m_customView->height() + 8;
    const int h = qMax(m_minSize.height(), m_label->height() + extra);
    return QRect((width() - w) / 2, (height() - h) / 2 + m_yOffset, w, h);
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
    const int w = qMin(220, qMax(120, view->width() - 40));
    // The width is fixed first because the wrapped label's height depends on it, and boxRect()
    // then reads that height. Changing this order would size the box from the old text.
    m_label->setFixedWidth(w - 2 * m_margin);
    m_label->adjustSize();
    const QRect box = boxRect();
    if (m_customView && m_mode == CustomView)
        m_customView->move(box.center().x() - m_customView->width() / 2, box.top() + m_margin);
    // QRect::bottom() is top + height - 1, hence the + 1: the label ends exactly m_margin above
    // the box's lower edge.
    m_label->move((width() - m_label->width()) / 2, box.bottom() + 1 - m_margin - m_label->height());
}

void HUD::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_dim)
        p.fillRect(rect(), QColor(0, 0, 0, 80));
    const QRect box = boxRect();
    p.setBrush(QColor(0, 0, 0, 200));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(box, 10, 10);
    if (m_mode == Indeterminate) {
        p.setPen(QPen(Qt::white, 3));
        // Qt counts arc angles in sixteenths of a degree, so this is three quarters of a circle.
        p.drawArc(QRect(box.center().x() - 14, box.top() + 12, 28, 28), 0, 270 * 16);
    }
}
