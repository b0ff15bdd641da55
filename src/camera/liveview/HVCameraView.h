#pragma once

#include "WeakDelegate.h"

#include <QPointer>
#include <QWidget>

class HVCameraView;
class QPushButton;

// Two titled segments side by side; one is selected. A user's press changes
// the selection and emits valueChanged; setting it from the program does not.
class HVSegmentedControl : public QWidget
{
    Q_OBJECT
public:
    HVSegmentedControl(const QStringList &titles, QWidget *parent = nullptr);
    int selectedSegmentIndex() const { return m_index; }
    void setSelectedSegmentIndex(int index);
    QPushButton *segmentButton(int index) const;

Q_SIGNALS:
    void valueChanged();

private:
    void restyle();
    QList<QPushButton *> m_buttons;
    int m_index = 0;
};

// What the top bar reports. A delegate that is gone hears nothing.
class HVCameraViewDelegate
{
public:
    virtual ~HVCameraViewDelegate() = default;
    // 20 back, 21 settings.
    virtual void cameraViewButtonIndex(HVCameraView *view, int tag) = 0;
    // The user picked record (0) or photo (1); segment already shows it.
    virtual void cameraViewSegment(HVCameraView *view, HVSegmentedControl *segment) = 0;
};

// The live view's top bar: back (tag 20), settings (tag 21) and the record /
// photo switch.
class HVCameraView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBackTag = 20;
    static constexpr int kSettingTag = 21;

    explicit HVCameraView(const QRect &frame, QWidget *parent = nullptr);

    HVCameraViewDelegate *delegate() const;
    void setDelegate(HVCameraViewDelegate *delegate);
    HVSegmentedControl *segment() const { return m_segment; }
    QPushButton *buttonWithTag(int tag) const;

    void actionSetting(QPushButton *sender);
    void segmentAction(HVSegmentedControl *segment);

private:
    void initView();

    HVSegmentedControl *m_segment = nullptr;
    WeakDelegate<HVCameraViewDelegate> m_delegate;
};
