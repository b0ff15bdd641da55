/*
 * Lays out four square buttons and turns the mouse events on them into taps and long presses for
 * the delegate. The event filter starts a single-shot timer on a left press; if it fires before a
 * release or too much movement, the press is recognised and its release is swallowed, so no click
 * follows. The pressed index and the recognised flag are shared by filter and timer, so the row
 * follows one press at a time.
 */
#include "HVFileTableViewCell.h"

#include "Clock.h"
#include "MainScreen.h"
#include "OlderCameraButton.h"

#include <QMouseEvent>

HVFileTableViewCell::HVFileTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier)
{
    setObjectName(QStringLiteral("fileTableViewCell"));
    againInit();
}

QRectF HVFileTableViewCell::buttonFrame(int index, double screenWidth)
{
    // A margin of 2 at both ends and 2 between the buttons.
    const double side = (screenWidth - 10) / 4;
    // For a width of 330 the side is 80 and the buttons start at 2, 84, 166 and 248; the last ends
    // at 328.
    return QRectF(2 + index * (side + 2), 2, side, side);
}

void HVFileTableViewCell::againInit()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(3, 3, 3));
    setPalette(palette);

    const double W = MainScreen::width();
    // The extra 4 leaves a margin of 2 above and below the buttons.
    resize(int(W), qRound(buttonFrame(0, W).height() + 4));
    static const char *const names[4] = {"one", "two", "three", "four"};
    for (int i = 0; i < 4; ++i) {
        auto *button = new OlderCameraButton(this);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setBackgroundNames(QStringLiteral("icon"), QString());
        button->setGeometry(buttonFrame(i, W).toRect());
        connect(button, &QPushButton::clicked, this, [this, button] { onePhotoClick(button); });
        button->installEventFilter(this);
        m_buttons[i] = button;
    }
    m_pressTimer = new ClockTimer(this);
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(kLongPressMs);
    connect(m_pressTimer, &ClockTimer::timeout, this, [this] {
        // An index of -1 means no button is pressed and must not be used to read m_buttons.
        if (m_pressIndex < 0)
            return;
        m_pressRecognised = true;
        // A recognised press takes the touch from the button: no tap follows.
        m_buttons[m_pressIndex]->setDown(false);
        deliverLongPress(m_pressIndex, PressState::Began);
    });
}

void HVFileTableViewCell::markButton(int index, bool selected)
{
    // The index is not checked, so callers must pass 0 to 3. Width 0 hides the border whatever its
    // colour.
    m_buttons[index]->setBorderColor(Qt::white);
    m_buttons[index]->setBorderWidth(selected ? 4 : 0);
}

void HVFileTableViewCell::onePhotoClick(QPushButton *button)
{
    // The tag is read at the moment of the click; a button without a tag property reports 0.
    if (HVFileTableViewCellDelegate *d = delegate())
        d->fileTableViewCellClickedButtonAtIndex(this, button->property("tag").toLongLong());
}

void HVFileTableViewCell::reportLongPress(int index, PressState state)
{
    // Changed and Ended arrive here as well; dropping them leaves one report for each long press.
    if (state != PressState::Began)
        return;
    if (HVFileTableViewCellDelegate *d = delegate())
        d->fileTableViewCellLongPressBtnAtIndex(this, m_buttons[index]->property("tag").toLongLong());
}

void HVFileTableViewCell::deliverLongPress(int index, PressState state)
{
    switch (index) {
    case 0:
        longPressBtn(state);
        break;
    case 1:
        longPressBtnTwo(state);
        break;
    case 2:
        longPressBtnThree(state);
        break;
    default:
        longPressBtnFour(state);
        break;
    }
}

bool HVFileTableViewCell::eventFilter(QObject *watched, QEvent *event)
{
    int index = -1;
    for (int i = 0; i < 4; ++i)
        if (watched == m_buttons[i])
            index = i;
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a quick pair as a double click, so it has to start the timer
    // too.
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressIndex = index;
        m_pressRecognised = false;
        m_pressAt = mouse->position().toPoint();
        m_pressTimer->start();
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (index != m_pressIndex)
            break;
        // Once recognised, movement no longer cancels the press. Before that the distance is the
        // sum of both axes: 6 across and 5 down make 11, which is over the limit of 10.
        if (m_pressRecognised)
            deliverLongPress(index, PressState::Changed);
        else if ((mouse->position().toPoint() - m_pressAt).manhattanLength() > kAllowedMovement)
            m_pressTimer->stop(); // moved too far: not a long press
        break;
    }
    case QEvent::MouseButtonRelease: {
        m_pressTimer->stop();
        // Worked out before the two resets below, which would wipe what it reads.
        const bool recognised = m_pressRecognised && index == m_pressIndex;
        m_pressIndex = -1;
        m_pressRecognised = false;
        if (recognised) {
            deliverLongPress(index, PressState::Ended);
            return true; // the press was the long press's, not a tap
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
