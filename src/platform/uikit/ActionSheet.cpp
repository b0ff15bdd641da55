#include "ActionSheet.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr int kButtonHeight = 50;
constexpr int kGap = 8;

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
    : m_title(title), m_handler(std::move(handler)), m_panel(new QWidget(this))
{
    setObjectName(QStringLiteral("actionSheet"));
    m_panel->setObjectName(QStringLiteral("actionSheetPanel"));
    QStringList titles = otherButtonTitles;
    if (!cancelButtonTitle.isNull()) {
        m_cancelIndex = int(titles.size());
        titles << cancelButtonTitle;
    }
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new QPushButton(titles.at(i), m_panel);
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
    setParent(window);
    window->installEventFilter(this);
    setGeometry(window->rect());
    relayout();
    show();
    raise();
}

void ActionSheet::relayout()
{
    const int width = this->width() - 2 * kMargin;
    int y = 0;
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (i == m_cancelIndex && i > 0)
            y += kGap; // the cancel button stands apart
        m_buttons.at(i)->setGeometry(0, y, width, kButtonHeight);
        y += kButtonHeight;
        if (i + 1 < m_buttons.size() && i + 1 != m_cancelIndex)
            y += 1; // a hairline between grouped buttons
    }
    m_panel->setGeometry(kMargin, height() - kMargin - y, width, y);
}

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
