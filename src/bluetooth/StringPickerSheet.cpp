/*
 * Shows a modal-looking sheet over the window of the field that asked for it, with a panel holding
 * the list at the bottom. showPicker is the way in, since the constructor is private; the sheet
 * becomes a child of that window and follows its size through an event filter. The two buttons and
 * a tap on the dimmed area end in finish, which hides the sheet, reports an accepted row and
 * schedules deletion. Callers should therefore not keep the returned pointer past that point.
 */
#include "StringPickerSheet.h"

#include "PickerWheel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kPanelHeight = 260;
}

StringPickerSheet *StringPickerSheet::showPicker(const QString &title, const QStringList &rows, int initialSelection,
                                                 QWidget *origin, Done done)
{
    // The sheet covers the screen the field sits on.
    QWidget *host = origin ? origin->window() : nullptr;
    // Without an origin there is nothing to cover: no sheet is made, the callback is never called,
    // and the caller gets null.
    if (!host)
        return nullptr;
    auto *sheet = new StringPickerSheet(title, rows, initialSelection, host, std::move(done));
    sheet->show();
    sheet->raise();
    return sheet;
}

StringPickerSheet::StringPickerSheet(const QString &title, const QStringList &rows, int initialSelection, QWidget *host,
                                     Done done)
    : QWidget(host), m_done(std::move(done))
{
    setObjectName(QStringLiteral("stringPickerSheet"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#stringPickerSheet { background: rgba(0, 0, 0, 90); }"));
    // The sheet takes its size here, before the panel is placed from height() and width() at the
    // end of the constructor.
    setGeometry(host->rect());
    host->installEventFilter(this);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pickerPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground, true);
    m_panel->setStyleSheet(QStringLiteral("#pickerPanel { background: rgb(239, 239, 244); }"));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(m_panel);
    bar->setObjectName(QStringLiteral("pickerBar"));
    bar->setFixedHeight(44);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 8, 0);
    const QString buttonStyle = QStringLiteral("QPushButton { color: rgb(0, 122, 255); border: none; "
                                               "background: transparent; font-size: 17px; }");
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), bar);
    cancel->setObjectName(QStringLiteral("pickerCancelButton"));
    cancel->setStyleSheet(buttonStyle);
    auto *caption = new QLabel(title, bar);
    caption->setObjectName(QStringLiteral("pickerTitle"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color: rgb(30, 30, 30); font-size: 15px; font-weight: bold;"));
    auto *ok = new QPushButton(QStringLiteral("Done"), bar);
    ok->setObjectName(QStringLiteral("pickerDoneButton"));
    ok->setStyleSheet(buttonStyle + QStringLiteral("QPushButton { font-weight: bold; }"));
    barLayout->addWidget(cancel);
    barLayout->addWidget(caption, 1);
    barLayout->addWidget(ok);
    layout->addWidget(bar);

    // A tap chooses a row; a drag only moves the list.
    m_list = new PickerWheel(m_panel);
    m_list->setObjectName(QStringLiteral("pickerList"));
    m_list->addItems(rows);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: white; border: none; font-size: 18px; }"
                                         "QListWidget::item { min-height: 36px; }"
                                         "QListWidget::item:selected { background: rgb(217, 217, 217); "
                                         "color: rgb(30, 30, 30); }"));
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setTextAlignment(Qt::AlignCenter);
    // An initial selection outside the list, such as -1 for a value that is not among the rows, is
    // skipped, so no row is preselected or scrolled to.
    if (initialSelection >= 0 && initialSelection < m_list->count()) {
        m_list->setCurrentRow(initialSelection);
        m_list->scrollToItem(m_list->item(initialSelection), QAbstractItemView::PositionAtCenter);
    }
    layout->addWidget(m_list, 1);

    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(ok, &QPushButton::clicked, this, [this] { finish(true); });
    // Anchors the panel to the bottom edge: in a host 800 high it starts at 800 - 260 = 540.
    m_panel->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
}

int StringPickerSheet::selectedIndex() const
{
    return m_list->currentRow();
}

// No layout manages the sheet inside its host, so it has to follow each resize by hand. The sheet
// is resized first because the panel's position is computed from the new height. The event is
// passed on, so the host still handles it.
bool StringPickerSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        m_panel->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
    }
    return QWidget::eventFilter(watched, event);
}

void StringPickerSheet::mousePressEvent(QMouseEvent *event)
{
    // A tap on the dimmed part closes the sheet as "Cancel" does.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        finish(false);
}

void StringPickerSheet::finish(bool accepted)
{
    hide();
    // "Done" with no current row closes the sheet without calling back, so the callback never sees
    // a negative index.
    if (accepted && m_done && selectedIndex() >= 0)
        m_done(selectedIndex(), m_list->item(selectedIndex())->text());
    // finish runs inside a button's clicked signal or the sheet's own mouse handler, so deleting
    // at once would destroy objects still in use. Deletion waits for the event loop.
    deleteLater();
}
