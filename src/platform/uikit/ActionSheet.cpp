/*
 * Builds a modal choice sheet as a child widget that fills a window and dims it. The constructor
 * makes the widgets and registers the sheet in a shared list; showFromView() then gives it a
 * window as parent, and relayout() places everything. A resize of the window reaches
 * eventFilter(), which resizes the sheet, and then event(), which lays it out again. A button
 * click, a tap beside the panel and a call from code all end in clickButtonAtIndex(), which closes
 * the sheet once and runs the handler last.
 */
#include "ActionSheet.h"

#include "DragScroller.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

namespace {
constexpr int kButtonHeight = 50;
constexpr int kGap = 8;
// Room left above the sheet, so the screen it came from still shows.
constexpr int kTopRoom = 44;
constexpr int kTitlePadding = 12;

// Created on first use and shared by all sheets. The entries are guarded pointers, so one whose
// sheet was destroyed reads as null instead of dangling.
QList<QPointer<ActionSheet>> &openSheets()
{
    static QList<QPointer<ActionSheet>> sheets;
    return sheets;
}

const QString kButtonStyle = QStringLiteral("QPushButton { background: white; color: #007aff; font-size: 18px; "
                                            "border: none; border-radius: 10px; } "
                                            "QPushButton:pressed { background: #e5e5e5; }");
} // namespace

ActionSheet::ActionSheet(const QString &title, const QString &cancelButtonTitle, const QStringList &otherButtonTitles,
                         Handler handler)
    : m_title(title), m_handler(std::move(handler)), m_panel(new QWidget(this)), m_list(new QScrollArea(m_panel)),
      m_listContent(new QWidget())
{
    setObjectName(QStringLiteral("actionSheet"));
    m_panel->setObjectName(QStringLiteral("actionSheetPanel"));
    m_list->setObjectName(QStringLiteral("actionSheetList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The scroll area takes ownership of the content widget, which is why that one is created
    // without a parent.
    m_list->setWidget(m_listContent);
    DragScroller::enable(m_list);
    if (!title.isEmpty()) {
        m_titleLabel = new QLabel(title, m_listContent);
        m_titleLabel->setObjectName(QStringLiteral("actionSheetTitle"));
        m_titleLabel->setAlignment(Qt::AlignCenter);
        m_titleLabel->setWordWrap(true);
        m_titleLabel->setContentsMargins(kTitlePadding, kTitlePadding, kTitlePadding, kTitlePadding);
        m_titleLabel->setStyleSheet(
            QStringLiteral("QLabel { background: white; color: #6d6d72; font-size: 14px; border-radius: 10px; }"));
    }
    QStringList titles = otherButtonTitles;
    // Only a null title means no cancel button; an empty but non-null one still gets a button.
    // Appending it last keeps the other buttons' indexes equal to their places in
    // otherButtonTitles: two others take 0 and 1, cancel takes 2.
    if (!cancelButtonTitle.isNull()) {
        m_cancelIndex = int(titles.size());
        titles << cancelButtonTitle;
    }
    for (int i = 0; i < titles.size(); ++i) {
        // The cancel button is a child of the panel, not of the scrolled content, so it stays put
        // while the list moves.
        auto *button = new QPushButton(titles.at(i), i == m_cancelIndex ? m_panel : m_listContent);
        button->setObjectName(QStringLiteral("actionSheetButton%1").arg(i));
        button->setStyleSheet(i == m_cancelIndex ? kButtonStyle + QStringLiteral(" QPushButton { font-weight: bold; }")
                                                 : kButtonStyle);
        connect(button, &QPushButton::clicked, this, [this, i] { clickButtonAtIndex(i); });
        m_buttons << button;
    }
    openSheets() << this;
}

ActionSheet::~ActionSheet()
{
    openSheets().removeAll(this);
    openSheets().removeAll(nullptr);
}

QString ActionSheet::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index)->text() : QString();
}

QPushButton *ActionSheet::buttonAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

QRect ActionSheet::panelRect() const
{
    return m_panel->geometry();
}

void ActionSheet::showFromView(QWidget *view)
{
    QWidget *window = view ? view->window() : nullptr;
    if (!window)
        return;
    // Reparenting hides a widget, so show() has to come after it. From here on the window owns the
    // sheet.
    setParent(window);
    window->installEventFilter(this);
    setGeometry(window->rect());
    // A hidden widget gets its resize event only when it is shown, so the first layout is done by
    // hand.
    relayout();
    show();
    raise();
}

// Works from the top down for heights, then anchors the panel to the bottom. Three other buttons
// without a title give y = 3 * 50 + 2 = 152, and the cancel block is 50 + 8 = 58. In a window 200
// high the list gets min(152, 200 - 44 - 8 - 58) = 90, cancel sits at 98, and the panel is 148
// high with its top at 44, just below the free room.
void ActionSheet::relayout()
{
    const int width = this->width() - 2 * kMargin;
    // The title and the other buttons, one under the other with a hairline between.
    int y = 0;
    if (m_titleLabel) {
        // The style sheet's font is in place only once the label is polished.
        m_titleLabel->ensurePolished();
        const QRect text = m_titleLabel->fontMetrics().boundingRect(
            QRect(0, 0, qMax(1, width - 2 * kTitlePadding), 10000), int(Qt::AlignCenter | Qt::TextWordWrap), m_title);
        m_titleLabel->setGeometry(0, 0, width, qMax(kButtonHeight, text.height() + 2 * kTitlePadding));
        y = m_titleLabel->height();
    }
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (i == m_cancelIndex)
            continue;
        if (y > 0)
            y += 1;
        m_buttons.at(i)->setGeometry(0, y, width, kButtonHeight);
        y += kButtonHeight;
    }
    m_listContent->resize(width, y);
    // The cancel button stands apart below; the list takes what room is left.
    const int cancelBlock = m_cancelIndex >= 0 ? kButtonHeight + (y > 0 ? kGap : 0) : 0;
    const int listHeight = qMax(0, qMin(y, height() - kTopRoom - kMargin - cancelBlock));
    m_list->setGeometry(0, 0, width, listHeight);
    if (m_cancelIndex >= 0)
        m_buttons.at(m_cancelIndex)->setGeometry(0, listHeight + cancelBlock - kButtonHeight, width, kButtonHeight);
    const int panelHeight = listHeight + cancelBlock;
    m_panel->setGeometry(kMargin, height() - kMargin - panelHeight, width, panelHeight);
}

// m_done is set first, so a second click or a call from inside the handler does nothing. Deletion
// is deferred because this usually runs inside the clicked signal of one of the sheet's own
// buttons, and because the handler still receives the sheet. By the time the handler runs, the
// sheet is hidden and off the list, so it can show another one.
void ActionSheet::clickButtonAtIndex(int index)
{
    if (m_done || index < 0 || index >= m_buttons.size())
        return;
    m_done = true;
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    openSheets().removeAll(this);
    deleteLater();
    if (m_handler)
        m_handler(this, index);
}

QList<ActionSheet *> ActionSheet::visibleSheets()
{
    QList<ActionSheet *> out;
    // Sheets are listed from their construction on, so those not shown yet have to be filtered out
    // here.
    for (const QPointer<ActionSheet> &sheet : openSheets()) {
        if (sheet && sheet->isVisible())
            out << sheet.data();
    }
    return out;
}

bool ActionSheet::event(QEvent *event)
{
    if (event->type() == QEvent::Resize)
        relayout();
    return QWidget::event(event);
}

void ActionSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
}

void ActionSheet::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // nothing below the sheet takes touches while it is open
}

void ActionSheet::mouseReleaseEvent(QMouseEvent *event)
{
    // Beside the buttons: the same as the cancel button (nothing when there is none).
    if (!m_panel->geometry().contains(event->position().toPoint()) && m_cancelIndex >= 0)
        clickButtonAtIndex(m_cancelIndex);
}

bool ActionSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
