/*
 * Builds the top bar and turns its presses into delegate calls. Back and settings share one path,
 * told apart by the tag property on each button. The switch first updates its own selection, then
 * signals, and the bar passes that on, so the delegate reads the new index from the control. With
 * no delegate alive, presses end here without effect.
 */
#include "HVCameraView.h"

#include "Fonts.h"
#include "LiveViewArt.h"
#include "Localization.h"

#include <QPainter>
#include <QPushButton>

HVSegmentedControl::HVSegmentedControl(const QStringList &titles, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("segment"));
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new QPushButton(titles[i], this);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(Fonts::face(Fonts::Face::HelveticaBold, 18));
        // Pressing the segment already selected reports nothing. The index is stored and drawn
        // before the signal, so a listener that reads selectedSegmentIndex gets the new value.
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (i == m_index)
                return;
            m_index = i;
            restyle();
            Q_EMIT valueChanged();
        });
        m_buttons.append(button);
    }
    restyle();
}

QPushButton *HVSegmentedControl::segmentButton(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

// An index out of range leaves the selection as it was.
void HVSegmentedControl::setSelectedSegmentIndex(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    m_index = index;
    restyle();
}

// Sets both places and colours, and is the one place where the segments are sized. A new width or
// height therefore takes effect at the next selection change.
void HVSegmentedControl::restyle()
{
    // The test for an empty list avoids a division by zero. The division drops the remainder: 201
    // points for two segments gives 100 each and leaves 1 unused at the right.
    const int w = m_buttons.isEmpty() ? 0 : width() / int(m_buttons.size());
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setGeometry(i * w, 0, w, height());
        m_buttons[i]->setStyleSheet(
            i == m_index
                ? QStringLiteral("QPushButton { color: white; border: none; background: transparent; }")
                : QStringLiteral("QPushButton { color: rgb(210,133,125); border: none; background: transparent; }"));
    }
}

HVCameraView::HVCameraView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cameraView"));
    setGeometry(frame);
    initView();
}

void HVCameraView::initView()
{
    // A style sheet, not the palette: the swipe view's transparent sheet cascades to its children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#cameraView { background: rgb(206, 67, 49); }"));
    const int w = width();

    auto *back = new LiveViewButton(this);
    back->setObjectName(QStringLiteral("buttonBack"));
    // The picture at (-5, 9, 60, 40); the touch area reaches 4 points lower, to
    // the platform's 44-point target.
    back->setGeometry(-5, 9, 60, 44);
    back->setPictureRect(QRect(0, 0, 60, 40));
    back->setBackgroundNames(QStringLiteral("back_nor"), QStringLiteral("back_pre"));
    back->setProperty("tag", kBackTag);
    connect(back, &QPushButton::clicked, this, [this, back] { actionSetting(back); });

    auto *setting = new LiveViewButton(this);
    setting->setObjectName(QStringLiteral("buttonSetting"));
    setting->setGeometry(w - 44, 9, 44, 44);
    setting->setBackgroundNames(QStringLiteral("set_nor"), QStringLiteral("set_pre"));
    setting->setProperty("tag", kSettingTag);
    connect(setting, &QPushButton::clicked, this, [this, setting] { actionSetting(setting); });

    m_segment = new HVSegmentedControl(
        {localized(QStringLiteral("tvRecordMode")), localized(QStringLiteral("tvPhotographMode"))}, this);
    m_segment->setGeometry(w / 2 - 100, 9, 200, 44);
    // Must follow setGeometry: this call spreads the two segments over the 200 points, 100 each,
    // while the constructor could only use the size the control had then.
    m_segment->setSelectedSegmentIndex(0);
    connect(m_segment, &HVSegmentedControl::valueChanged, this, [this] { segmentAction(m_segment); });
}

HVCameraViewDelegate *HVCameraView::delegate() const
{
    return m_delegate.get();
}

void HVCameraView::setDelegate(HVCameraViewDelegate *delegate)
{
    m_delegate.set(delegate);
}

// Searches direct children only, so the segment buttons, which belong to the control, are not
// considered. A button without the property would read as tag 0. No match gives null.
QPushButton *HVCameraView::buttonWithTag(int tag) const
{
    for (QPushButton *button : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
        if (button->property("tag").toInt() == tag)
            return button;
    }
    return nullptr;
}

void HVCameraView::actionSetting(QPushButton *sender)
{
    if (HVCameraViewDelegate *d = delegate())
        d->cameraViewButtonIndex(this, sender->property("tag").toInt());
}

void HVCameraView::segmentAction(HVSegmentedControl *segment)
{
    if (HVCameraViewDelegate *d = delegate())
        d->cameraViewSegment(this, segment);
}
