#pragma once

#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

// The file browser's page control: segments side by side, the selected one's
// title white, the others rose. A tap on a segment selects it and reports the
// change; setting the index does not. While user interaction is off, taps do
// nothing.
class HVFilePageControl : public QWidget
{
    Q_OBJECT
public:
    HVFilePageControl(const QStringList &items, QWidget *parent = nullptr);

    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);
    int numberOfSegments() const { return int(m_segments.size()); }
    QPushButton *segmentButton(int index) const { return m_segments.value(index); }
    bool isUserInteractionEnabled() const { return m_interaction; }
    void setUserInteractionEnabled(bool enabled) { m_interaction = enabled; }
    // Room for every title: segments share the width in proportion to them.
    QSize sizeHint() const override;

Q_SIGNALS:
    void valueChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void tapped(int index);
    void restyle();

    QList<QPushButton *> m_segments;
    int m_selected = 0;
    bool m_interaction = true;
};
