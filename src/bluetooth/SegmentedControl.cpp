/*
 * Builds a row of checkable buttons in an exclusive QButtonGroup, with each button's group id
 * equal to its position. Selection, lookup and the valueChanged signal all go through that id, so
 * no separate index is stored.
 */
#include "SegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

SegmentedControl::SegmentedControl(const QStringList &titles, QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new QPushButton(titles.at(i), this);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        button->setCheckable(true);
        button->setMinimumHeight(30);
        button->setStyleSheet(QStringLiteral("QPushButton { color: rgb(0, 122, 255); background: white; "
                                             "border: 1px solid rgb(0, 122, 255); font-size: 13px; }"
                                             "QPushButton:checked { color: white; background: rgb(0, 122, 255); }"));
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    // idClicked fires on clicks and not on setChecked, which keeps changes from code silent. A
    // click on the segment already selected still emits, with the same index.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::valueChanged);
}

int SegmentedControl::numberOfSegments() const
{
    return int(m_group->buttons().size());
}

int SegmentedControl::selectedSegmentIndex() const
{
    return m_group->checkedId();
}

// An index without a button, such as -1, is ignored and the old selection stays, so this cannot
// clear it.
void SegmentedControl::setSelectedSegmentIndex(int index)
{
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
}

QWidget *SegmentedControl::segment(int index) const
{
    return m_group->button(index);
}
