#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QPushButton>

// The square's two-segment control in the bar: clear segments of equal width,
// bold titles, white when selected and in the light text colour otherwise. A
// tap selects its segment and reports the change.
class SquareSegmentedControl : public QWidget
{
    Q_OBJECT
public:
    // segmentWidth is the least width of a segment.
    SquareSegmentedControl(const QStringList &titles, int segmentWidth, QWidget *parent = nullptr);

    int selectedSegmentIndex() const { return m_selected; }
    // Selects without reporting (as the platform's control does when set in code).
    void setSelectedSegmentIndex(int index);
    int numberOfSegments() const { return int(m_buttons.size()); }
    QPushButton *segmentButton(int index) const;

Q_SIGNALS:
    void valueChanged(int index);

private:
    void restyle();

    QList<QPointer<QPushButton>> m_buttons;
    int m_selected = 0;
};
