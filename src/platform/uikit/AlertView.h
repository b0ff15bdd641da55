#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QMessageBox;

// A question with buttons, opened without blocking. Alerts are told apart by
// their tag; the handler gets the pressed button's index (0 = cancel button
// when there is one, then the other buttons in order).
class AlertView : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(AlertView *alert, int buttonIndex)>;

    AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
              const QStringList &otherButtonTitles, Handler handler = nullptr, QWidget *parent = nullptr);
    ~AlertView() override;

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QStringList buttonTitles() const { return m_buttons; }
    bool isVisible() const;

    // Opens the alert (non-modal); the alert deletes itself once dismissed.
    void show();
    // Presses a button as the user would; tests use this.
    void clickButtonAtIndex(int index);
    // Closes without calling the handler.
    void dismiss();

    // Alerts currently open, oldest first.
    static QList<AlertView *> visibleAlerts();
    static AlertView *visibleAlertWithTag(int tag);
    static void dismissAll();

Q_SIGNALS:
    void clicked(int buttonIndex);

private:
    QString m_title;
    QString m_message;
    QStringList m_buttons;
    Handler m_handler;
    QPointer<QMessageBox> m_box;
    QPointer<QWidget> m_parent;
    int m_tag = 0;
    bool m_done = false;
};
