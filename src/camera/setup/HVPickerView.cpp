/*
 * Shows a sheet that slides up from the bottom edge and lets the user pick one option of a
 * setting. The constructor only stores the setting and the frame; showPicker builds the children,
 * so setIndex has to come before it to preselect a row. Finishing copies the chosen option into
 * the shared setting and then calls the delegate, while cancelling does neither. Both ways out
 * hide the view and schedule its deletion, so the owner must not keep a plain pointer to it.
 */
#include "HVPickerView.h"

#include "HVSettingUtil.h"
#include "Localization.h"
#include "PickerWheel.h"
#include "SettingsArt.h"

#include <QEasingCurve>
#include <QLabel>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {
const QString kSheetColour = QStringLiteral("rgb(248, 248, 248)");
} // namespace

HVPickerView::HVPickerView(const QRect &frame, const HVSetting::Ptr &setting, QWidget *parent)
    : QWidget(parent), m_setting(setting)
{
    setObjectName(QStringLiteral("pickerView"));
    setGeometry(frame);
}

void HVPickerView::showPicker()
{
    // The children are placed from the size read here, and a later resize does not move them. Each
    // call builds a new set of children, so a view is shown once.
    const int w = width();
    const int h = height();

    m_dim = new QPushButton(this);
    m_dim->setObjectName(QStringLiteral("dimControl"));
    m_dim->setGeometry(rect());
    m_dim->setFlat(true);
    m_dim->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0, 0, 0, 128); border: none; }"));
    connect(m_dim, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pickerPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground, true);
    m_panel->setStyleSheet(QStringLiteral("#pickerPanel { background: %1; }").arg(kSheetColour));
    // Starts with its top on the lower edge, where the view clips it. In a view 640 high it slides
    // from y = 640 to y = 340.
    m_panel->setGeometry(0, h, w, kPanelHeight);

    m_titleLabel = new QLabel(m_setting ? m_setting->name : QString(), m_panel);
    m_titleLabel->setObjectName(QStringLiteral("pickerTitle"));
    m_titleLabel->setGeometry(0, 10, w, 30);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(14);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setStyleSheet(QStringLiteral("color: black; background: %1;").arg(kSheetColour));

    // The wheel: one row per option, the chosen one highlighted in the middle
    // band; a tap chooses, a drag only moves it.
    m_pickerView = new PickerWheel(m_panel);
    m_pickerView->setObjectName(QStringLiteral("pickerWheel"));
    m_pickerView->setGeometry(0, 40, w, 216);
    m_pickerView->setFrameShape(QFrame::NoFrame);
    m_pickerView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pickerView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pickerView->setStyleSheet(
        QStringLiteral("QListWidget { background: %1; color: black; font-size: 20px; outline: none; }"
                       "QListWidget::item { height: 36px; border: none; }"
                       "QListWidget::item:selected { background: white; color: black; "
                       "border-top: 1px solid rgb(200, 200, 200); border-bottom: 1px solid rgb(200, 200, 200); }")
            .arg(kSheetColour));
    const QStringList options = m_setting ? m_setting->options : QStringList();
    for (const QString &option : options) {
        auto *item = new QListWidgetItem(HVSettingUtil::changeSettingValue(option), m_pickerView);
        item->setTextAlignment(Qt::AlignCenter);
        // The text is the display form, the raw option travels with the item. btnDoneClick uses
        // the row number as an index into the options, so the rows must stay in that order.
        item->setData(Qt::UserRole, option);
    }
    // An index outside the list preselects nothing.
    if (m_index >= 0 && m_index < m_pickerView->count()) {
        m_pickerView->setCurrentRow(int(m_index));
        m_pickerView->scrollToItem(m_pickerView->item(int(m_index)), QAbstractItemView::PositionAtCenter);
    }

    m_finished = new SettingsImageButton(m_panel);
    m_finished->setObjectName(QStringLiteral("finishedButton"));
    m_finished->setText(localized("Finished"));
    m_finished->setImageNames(QStringLiteral("setting_finish_bg"), QStringLiteral("setting_finish_oc"));
    m_finished->setTitleColors(Qt::black, Qt::black);
    // The wheel reaches down to 256 (40 + 216), so the button covers its last 16 pixels; being
    // created later, it lies on top.
    m_finished->setGeometry(8, 240, w - 16, 44);
    connect(m_finished, &QPushButton::clicked, this, [this] { btnDoneClick(); });

    show();
    raise();
    m_slide = new QPropertyAnimation(m_panel, "geometry", this);
    m_slide->setObjectName(QStringLiteral("animationID"));
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::InQuad);
    m_slide->setStartValue(QRect(0, h, w, kPanelHeight));
    m_slide->setEndValue(QRect(0, h - kPanelHeight, w, kPanelHeight));
    // The animation deletes itself at the end, and the QPointer m_slide then turns null.
    m_slide->start(QAbstractAnimation::DeleteWhenStopped);
}

QPushButton *HVPickerView::finishedButton() const
{
    return m_finished;
}

bool HVPickerView::isSettled() const
{
    return m_panel && m_panel->y() == height() - kPanelHeight;
}

void HVPickerView::btnDoneClick()
{
    if (m_setting && m_pickerView) {
        // Row -1 means nothing is chosen: the setting keeps its old value, yet the delegate is
        // still called.
        const int row = m_pickerView->currentRow();
        if (row >= 0 && row < m_setting->options.size())
            m_setting->value = m_setting->options.at(row);
    }
    // The delegate may delete the picker during the call, so its members are touched afterwards
    // only if it still exists.
    QPointer<HVPickerView> self(this);
    if (HVPickerViewDelegate *d = m_delegate.get())
        d->showPickViewSetting(this, m_setting);
    if (self) {
        hide();
        deleteLater();
    }
}

void HVPickerView::btnCancelClick()
{
    // Runs inside the clicked signal of a child button, so the deletion waits for the event loop.
    hide();
    deleteLater();
}
