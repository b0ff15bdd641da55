#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>

// The scrolling grid of the community lists: a transparent scroll area
// without scroll bars over one content widget where the screen places its
// cells. It tells taps from drags and pulls: a press and release within a few
// points is a tap at a point of the content.
class CommunityGridView : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kTapSlop = 8;

    explicit CommunityGridView(QWidget *parent = nullptr);
    QWidget *content() const { return widget(); }
    // The index of the first of cells whose frame holds contentPos; -1 when none does.
    template <typename Cell> static int indexOfCellAt(const QList<QPointer<Cell>> &cells, const QPoint &contentPos)
    {
        for (int i = 0; i < cells.size(); ++i) {
            if (cells[i] && cells[i]->geometry().contains(contentPos))
                return i;
        }
        return -1;
    }

Q_SIGNALS:
    void tapped(const QPoint &contentPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint m_pressPos;
    bool m_pressed = false;
};
