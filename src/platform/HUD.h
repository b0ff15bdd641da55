#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

// A progress or message overlay over a view: indeterminate with a text,
// text-only, and hidden after a delay. One HUD per view at a time.
class HUD : public QWidget
{
    Q_OBJECT
public:
    enum Mode { Indeterminate, Text };

    static HUD *showHUDAddedTo(QWidget *view, const QString &text = QString(), Mode mode = Indeterminate);
    static bool hideHUDForView(QWidget *view);
    static HUD *HUDForView(QWidget *view);
    // A text-only message that hides itself after delayMs.
    static HUD *showMessage(QWidget *view, const QString &text, int delayMs = 1500);

    void setText(const QString &text);
    QString text() const;
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    void hideAfterDelay(int delayMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit HUD(QWidget *view);
    void relayout();
    QLabel *m_label;
    Mode m_mode = Indeterminate;
};
