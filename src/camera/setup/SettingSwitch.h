#pragma once

#include <QAbstractButton>

// The on/off switch of a switch row: a rounded track with a knob that a tap
// flips. It reports the flip through QAbstractButton::clicked, after the state
// has changed.
class SettingSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SettingSwitch(QWidget *parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }

    QSize sizeHint() const override { return QSize(51, 31); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
