#pragma once

#include <QColor>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

// A row of equal buttons of which one is selected. A tap on another button
// selects it and emits valueChanged; setting selectedIndex from outside only
// changes the buttons.
//
// An item configuration holds "normal", "highlight" and "selected" (image names
// for the button's backgrounds, stretched past a left cap of 15) and
// "normalColor" and "selectColor" (title colours, QColor).
class PNSegmentControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTagBase = 134231;

    PNSegmentControl(const QRect &frame, const QList<QVariantMap> &configArray, const QStringList &nameArray,
                     QWidget *parent = nullptr);

    qint64 selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(qint64 index);
    // Marks selected the button tagged kTagBase + index, and no other.
    void selectAtIndex(qint64 index);
    void tapOnItemButton(QPushButton *button);

    QList<QPushButton *> buttons() const { return m_buttons; }
    QPushButton *buttonWithTag(qint64 tag) const;

Q_SIGNALS:
    void valueChanged(qint64 selectedIndex);

private:
    QList<QPushButton *> m_buttons;
    qint64 m_selectedIndex = 0;
};
