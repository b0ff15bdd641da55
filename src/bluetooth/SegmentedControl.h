#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;

// A row of exclusive segments. Changing the selection by hand emits
// valueChanged; setting it from code does not.
class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList &titles, QWidget *parent = nullptr);

    int numberOfSegments() const;
    // -1 when no segment is selected.
    int selectedSegmentIndex() const;
    void setSelectedSegmentIndex(int index);
    QWidget *segment(int index) const;

Q_SIGNALS:
    void valueChanged(int index);

private:
    QButtonGroup *m_group;
};
