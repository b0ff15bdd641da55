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
    enum Mode { Indeterminate, Text, CustomView };

    static HUD *showHUDAddedTo(QWidget *view, const QString &text = QString(), Mode mode = Indeterminate);
    static bool hideHUDForView(QWidget *view);
    static HUD *HUDForView(QWidget *view);
    // A text-only message that hides itself after delayMs.
    static HUD *showMessage(QWidget *view, const QString &text, int delayMs = 1500);
    // Always a new HUD on view (messages that stack, each with its own life time).
    static HUD *addHUDTo(QWidget *view, const QString &text = QString(), Mode mode = Indeterminate);

    void setText(const QString &text);
    QString text() const;
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    void hideAfterDelay(int delayMs);
    void hideNow();
    bool isHiding() const { return property("hiding").toBool(); }

    // Space around the label inside the box.
    void setMargin(int margin);
    int margin() const { return m_margin; }
    // Vertical offset of the box's centre from the view's centre.
    void setYOffset(int offset);
    int yOffset() const { return m_yOffset; }
    // Shown above the label in CustomView mode; the HUD takes ownership.
    void setCustomView(QWidget *view);
    QWidget *customView() const { return m_customView; }
    // The box is never smaller than this.
    void setMinSize(const QSize &size);
    QSize minSize() const { return m_minSize; }
    // A dimmed background over the whole view.
    void setDimBackground(bool dim);
    bool dimBackground() const { return m_dim; }
    // Touches pass through to the views below when false.
    void setUserInteractionEnabled(bool enabled);
    // The box in the HUD's (= the view's) coordinates.
    QRect boxRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit HUD(QWidget *view);
    void relayout();
    QLabel *m_label;
    Mode m_mode = Indeterminate;
    int m_margin = 12;
    int m_yOffset = 0;
    bool m_dim = false;
    QSize m_minSize;
    QPointer<QWidget> m_customView;
};
