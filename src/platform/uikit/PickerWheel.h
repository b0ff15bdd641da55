#pragma once

#include <QListWidget>
#include <QPointF>

// The list of a picker sheet: one row per option, the chosen one current.
// Only a tap chooses: a press marks nothing, a drag moves the list (or does
// nothing where it cannot move), and a release near the press on the row it
// began on makes that row current. Keys move the choice as in any list.
class PickerWheel : public QListWidget
{
    Q_OBJECT
public:
    explicit PickerWheel(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
    QPointF m_pressAt;
};
