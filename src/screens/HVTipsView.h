#pragma once

#include <QWidget>

class QLabel;
class HVTipsView;

// Told when the user dismisses the banner.
class HVTipsViewDelegate
{
public:
    virtual ~HVTipsViewDelegate() = default;
    virtual void tipsView(HVTipsView *view) = 0;
};

// The camera-event banner: a dark layer over the whole window with a line that
// says what the camera is doing. It swallows the touches that reach it; a
// double tap hides it and tells the delegate, a single tap does nothing.
class HVTipsView : public QWidget
{
    Q_OBJECT
public:
    explicit HVTipsView(QWidget *parent = nullptr);
    HVTipsView(const QRect &frame, QWidget *parent = nullptr);

    QLabel *labelTip() const { return m_labelTip; }
    void setLabelTip(QLabel *label);
    HVTipsViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(HVTipsViewDelegate *delegate) { m_delegate = delegate; }

    void doubleTap();
    // Tells the delegate without hiding.
    void miss();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void initView();
    void layoutLabels();

    QWidget *m_dark = nullptr;
    QLabel *m_labelTip = nullptr;
    QLabel *m_labelHint = nullptr;
    HVTipsViewDelegate *m_delegate = nullptr;
};
