#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;
class QScrollArea;

// A question with buttons, opened without blocking. Alerts are told apart by
// their tag; the handler gets the pressed button's index (0 = cancel button
// when there is one, then the other buttons in order).
//
// It is drawn inside the phone's window, over a dimmed screen: a box centred
// in the window, never wider than the window less its margins, with its texts
// wrapped (scrolling when they are taller than the window allows) and its
// buttons always in view.
class AlertView : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(AlertView *alert, int buttonIndex)>;

    static constexpr int kWidth = 270;
    static constexpr int kMargin = 16;
    static constexpr int kButtonHeight = 44;

    AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
              const QStringList &otherButtonTitles, Handler handler = nullptr, QWidget *parent = nullptr);
    ~AlertView() override;

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QStringList buttonTitles() const { return m_buttons; }
    bool isVisible() const;

    // Opens the alert (non-modal) in the window of the parent given, else the
    // application's window; the alert deletes itself once dismissed.
    void show();
    // Presses a button as the user would; tests use this.
    void clickButtonAtIndex(int index);
    // Closes without calling the handler.
    void dismiss();

    // While open: the box the user sees (named "alert_<tag>") and its buttons.
    QWidget *box() const { return m_box; }
    QPushButton *buttonAtIndex(int index) const;

    // Alerts currently open, oldest first.
    static QList<AlertView *> visibleAlerts();
    static AlertView *visibleAlertWithTag(int tag);
    static void dismissAll();

Q_SIGNALS:
    void clicked(int buttonIndex);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(QWidget *host);
    void layoutBox();
    void close();

    QString m_title;
    QString m_message;
    QStringList m_buttons;
    bool m_hasCancel = false;
    Handler m_handler;
    QPointer<QWidget> m_parent;
    // Over the whole window: dims it and keeps touches from the screen below.
    QPointer<QWidget> m_overlay;
    QPointer<QWidget> m_box;
    QScrollArea *m_texts = nullptr;
    QList<QPushButton *> m_buttonWidgets;
    int m_tag = 0;
    bool m_done = false;
};
