#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>

// A pop-up menu of icons with titles laid over the whole window: a row of
// items in a rounded box above (or below) an anchor. A press on an item reports
// its index and closes the menu; a press outside the box closes it.
class PopupIconMenu : public QWidget
{
    Q_OBJECT
public:
    struct Item
    {
        QPixmap icon;
        QString title;
    };

    explicit PopupIconMenu(const QList<Item> &items, QWidget *parent = nullptr);

    // Opens over window, pointing at anchor (in window coordinates).
    void showInWindowFromRect(QWidget *window, const QRect &anchor);
    void dismiss();
    bool isOpen() const { return isVisible(); }

    QRect boxRect() const { return m_box; }
    QToolButton *itemButton(int index) const;
    int itemCount() const { return int(m_buttons.size()); }

    std::function<void(int)> onSelected;
    std::function<void()> onDismissed;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QList<QToolButton *> m_buttons;
    QRect m_box;
};
