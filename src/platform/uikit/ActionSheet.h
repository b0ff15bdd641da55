#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

// A choice of actions sliding up from the bottom of the window, over a dimmed
// screen: the title (when there is one) above the other buttons, the cancel
// button apart below them. When they are taller than the window the title and
// the other buttons scroll under the finger while the cancel button stays.
// Button indexes: the other buttons from 0 in order, then the cancel button.
// A tap beside the buttons counts as the cancel button. The sheet closes and
// deletes itself once a button is chosen.
class ActionSheet : public QWidget
{
    Q_OBJECT
public:
    using Handler = std::function<void(ActionSheet *sheet, int buttonIndex)>;
    // Between the buttons and the window's sides and bottom.
    static constexpr int kMargin = 8;

    ActionSheet(const QString &title, const QString &cancelButtonTitle, const QStringList &otherButtonTitles,
                Handler handler);
    ~ActionSheet() override;

    QString title() const { return m_title; }
    int numberOfButtons() const { return int(m_buttons.size()); }
    // -1 when there is no cancel button.
    int cancelButtonIndex() const { return m_cancelIndex; }
    QString buttonTitleAtIndex(int index) const;
    QPushButton *buttonAtIndex(int index) const;
    // The box that holds the buttons, in the sheet's coordinates.
    QRect panelRect() const;
    // The title's label (nullptr without a title) and the list that holds it
    // with the other buttons.
    QLabel *titleLabel() const { return m_titleLabel; }
    QScrollArea *list() const { return m_list; }

    // Covers the window of view (the bar it is shown from).
    void showFromView(QWidget *view);
    // Chooses a button as the user would.
    void clickButtonAtIndex(int index);

    static QList<ActionSheet *> visibleSheets();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();

    QString m_title;
    QList<QPushButton *> m_buttons;
    int m_cancelIndex = -1;
    Handler m_handler;
    QWidget *m_panel;
    QScrollArea *m_list;
    QWidget *m_listContent;
    QLabel *m_titleLabel = nullptr;
    bool m_done = false;
};
