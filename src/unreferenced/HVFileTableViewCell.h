#pragma once

#include "WeakDelegate.h"

#include <QPoint>
#include <QRectF>
#include <QString>
#include <QWidget>

class ClockTimer;
class HVFileTableViewCell;
class OlderCameraButton;
class QPushButton;

// What the row reports; an operation left as it is hears nothing. The tag is
// the one the row's owner gave the button.
class HVFileTableViewCellDelegate
{
public:
    virtual ~HVFileTableViewCellDelegate() = default;
    virtual void fileTableViewCellClickedButtonAtIndex(HVFileTableViewCell *cell, qint64 tag) {}
    virtual void fileTableViewCellLongPressBtnAtIndex(HVFileTableViewCell *cell, qint64 tag) {}
};

// A table row of four square photo buttons across the screen. A tap reports
// the button's tag; a press held for half a second reports it once, when the
// press is recognised, and the tap is then not reported. The row sets no tags.
class HVFileTableViewCell : public QWidget
{
    Q_OBJECT
public:
    // As the phone's long press: half a second, at most 10 points of movement.
    static constexpr int kLongPressMs = 500;
    static constexpr int kAllowedMovement = 10;

    enum class PressState { Began, Changed, Ended, Cancelled };

    explicit HVFileTableViewCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    HVFileTableViewCellDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(HVFileTableViewCellDelegate *delegate) { m_delegate.set(delegate); }

    OlderCameraButton *one() const { return m_buttons[0]; }
    OlderCameraButton *two() const { return m_buttons[1]; }
    OlderCameraButton *three() const { return m_buttons[2]; }
    OlderCameraButton *four() const { return m_buttons[3]; }

    // The frame of button index (0 to 3) on a screen of the given width.
    static QRectF buttonFrame(int index, double screenWidth);

    void setOneSelected(bool selected) { markButton(0, selected); }
    void setTwoSelected(bool selected) { markButton(1, selected); }
    void setThreeSelected(bool selected) { markButton(2, selected); }
    void setFourSelected(bool selected) { markButton(3, selected); }

    void onePhotoClick(QPushButton *button);
    void longPressBtn(PressState state) { reportLongPress(0, state); }
    void longPressBtnTwo(PressState state) { reportLongPress(1, state); }
    void longPressBtnThree(PressState state) { reportLongPress(2, state); }
    void longPressBtnFour(PressState state) { reportLongPress(3, state); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void againInit();
    void markButton(int index, bool selected);
    void reportLongPress(int index, PressState state);
    void deliverLongPress(int index, PressState state);

    QString m_reuseIdentifier;
    WeakDelegate<HVFileTableViewCellDelegate> m_delegate;
    OlderCameraButton *m_buttons[4] = {};
    ClockTimer *m_pressTimer = nullptr;
    int m_pressIndex = -1;
    bool m_pressRecognised = false;
    QPoint m_pressAt;
};
