#pragma once

#include "WeakDelegate.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

class HVDeleteView;
class QXProgressView;

// Told that the delete panel's cancel button was tapped (index always 0).
class HVDeleteViewDelegate
{
public:
    virtual ~HVDeleteViewDelegate() = default;
    virtual void deleteViewClickedButtonAtIndex(HVDeleteView *view, int index) = 0;
};

// The panel shown while selected photos are deleted on the camera: a white
// card at the bottom with a title, a status line, a progress bar, the
// percentage, the done/total count and a cancel button. It covers the whole
// view its user gives it and takes every touch there, so nothing under it
// reacts while it shows. Its user sets the progress and the two texts.
class HVDeleteView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCardHeight = 200;

    explicit HVDeleteView(QWidget *parent = nullptr);
    HVDeleteView(const QRect &frame, QWidget *parent = nullptr);

    void initView();
    void btnDoneClick(QPushButton *button);

    QXProgressView *progress() const { return m_progress; }
    QLabel *labelPercentage() const { return m_labelPercentage; }
    QLabel *labelNumber() const { return m_labelNumber; }
    QPushButton *cancelButton() const { return m_cancel; }
    QWidget *card() const { return m_card; }
    // The fraction last given to the progress bar.
    double progressValue() const { return m_progressValue; }
    void setProgressValue(double fraction);
    HVDeleteViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(HVDeleteViewDelegate *delegate) { m_delegate.set(delegate); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_card = nullptr;
    QXProgressView *m_progress = nullptr;
    QLabel *m_labelPercentage = nullptr;
    QLabel *m_labelNumber = nullptr;
    QPushButton *m_cancel = nullptr;
    double m_progressValue = 0;
    WeakDelegate<HVDeleteViewDelegate> m_delegate;
};
