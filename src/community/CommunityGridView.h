#pragma once

#include <QPoint>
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

Q_SIGNALS:
    void tapped(const QPoint &contentPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint m_pressPos;
    bool m_pressed = false;
};
