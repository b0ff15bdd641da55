/*
 * Lays a see-through widget over the whole window and draws a rounded box with a row of icon
 * buttons on it. showInWindowFromRect() places box and buttons, and an item click or a press
 * outside the box ends in dismiss(). The owner learns of this through two callbacks: onDismissed
 * runs at closing, and onSelected follows it when an item was chosen.
 */
#include "PopupIconMenu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
constexpr int kItemWidth = 76;
constexpr int kItemHeight = 66;
constexpr int kPadding = 6;
} // namespace

PopupIconMenu::PopupIconMenu(const QList<Item> &items, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("popupIconMenu"));
    setAttribute(Qt::WA_NoSystemBackground);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("menuItem%1").arg(i));
        button->setAutoRaise(true);
        // Icon above its title, as the phone's icon menus draw them.
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(items[i].icon);
        button->setIconSize(QSize(32, 32));
        button->setText(items[i].title);
        button->setToolTip(items[i].title);
        button->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; font-size: 11px; }"
                                             "QToolButton:pressed { background: rgba(255,255,255,40); }"));
        connect(button, &QToolButton::clicked, this, [this, i] {
            // Copied first, because dismiss() runs onDismissed, which may replace onSelected.
            const auto selected = onSelected;
            dismiss();
            if (selected)
                selected(i);
        });
        m_buttons.append(button);
    }
    // An explicit hide keeps the menu closed when its parent is shown.
    hide();
}

QToolButton *PopupIconMenu::itemButton(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void PopupIconMenu::showInWindowFromRect(QWidget *window, const QRect &anchor)
{
    if (!window)
        return;
    setParent(window);
    setGeometry(window->rect());
    // Three items give 3 * 76 + 12 = 240 by 66 + 12 = 78. An anchor top of 100 then puts the box
    // at 100 - 78 - 8 = 14; one of 80 gives -6, so the box goes below.
    const int w = int(m_buttons.size()) * kItemWidth + 2 * kPadding;
    const int h = kItemHeight + 2 * kPadding;
    // Centred across the window: a menu as wide as this one anchored to a button near the
    // edge would sit lopsided against it.
    const int x = qMax(4, (window->width() - w) / 2);
    // Above the anchor when there is room, else below it.
    int y = anchor.top() - h - 8;
    if (y < 4)
        y = anchor.bottom() + 8;
    m_box = QRect(x, y, w, h);
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(x + kPadding + i * kItemWidth, y + kPadding, kItemWidth, kItemHeight);
    show();
    raise();
}

void PopupIconMenu::dismiss()
{
    // A second call does nothing, so onDismissed runs once per opening.
    if (!isVisible())
        return;
    hide();
    if (onDismissed)
        onDismissed();
}

void PopupIconMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(m_box), 8, 8);
    p.fillPath(path, QColor(20, 20, 22, 220));
}

void PopupIconMenu::mousePressEvent(QMouseEvent *event)
{
    if (!m_box.contains(event->position().toPoint()))
        dismiss();
    // Accepted in both cases, so the press does not go on to the window beneath.
    event->accept();
}
