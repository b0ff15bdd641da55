#pragma once

#include "OlderOperationBar.h"
#include "WeakDelegate.h"

class HVOperationView;

// What the bar reports; an operation left as it is hears nothing.
class HVOperationViewDelegate
{
public:
    virtual ~HVOperationViewDelegate() = default;
    // tag: 5 operation, 6 photos, 7 capture.
    virtual void operationViewClickedButtonAtIndex(HVOperationView *view, int tag) {}
};

// The older bottom bar: operation button (tag 5), photos button (6), capture
// button (7) and time label (8). Camera modes are numbered 1 to 3.
class HVOperationView : public OlderOperationBar
{
    Q_OBJECT
public:
    static constexpr int kRecordTag = 5;
    static constexpr int kPhotosTag = 6;
    static constexpr int kCaptureTag = 7;
    static constexpr int kTimeTag = 8;

    explicit HVOperationView(QWidget *parent = nullptr);
    explicit HVOperationView(const QRect &frame, QWidget *parent = nullptr);

    HVOperationViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(HVOperationViewDelegate *delegate) { m_delegate.set(delegate); }

    OlderCameraButton *buttonRecord() const { return operationButton(); }
    OlderCameraButton *buttonPhotos() const { return leftButton(); }

    void buttonOperationClick(QPushButton *button);
    // 1 record, 2 quick shot, 3 photo; picture goes on the photos button in
    // the record and photo modes. Any other mode changes nothing.
    void setCameraCurrentTypeAndImage(int mode, const QImage &picture);

protected:
    void reportTap(QPushButton *button) override { buttonOperationClick(button); }

private:
    WeakDelegate<HVOperationViewDelegate> m_delegate;
};
