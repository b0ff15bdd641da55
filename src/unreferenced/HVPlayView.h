#pragma once

#include "OlderModeView.h"
#include "WeakDelegate.h"

class HVPlayView;

// What the mode view reports; an operation left as it is hears nothing.
class HVPlayViewDelegate
{
public:
    virtual ~HVPlayViewDelegate() = default;
    // tag: 2 record, 3 quick shot, 4 photograph.
    virtual void playViewClickedButtonAtIndex(HVPlayView *view, int tag) {}
};

// The older mode view: picture area and the mode bar (tag 9) with the record,
// quick-shot and photograph buttons (tags 2, 3, 4). Modes are numbered 1 to 3.
class HVPlayView : public OlderModeView
{
    Q_OBJECT
public:
    static constexpr int kRecordTag = 2;
    static constexpr int kFastTag = 3;
    static constexpr int kPhotoTag = 4;
    static constexpr int kModeBarTag = 9;
    // The mode number that shows the full picture.
    static constexpr int kFullPictureMode = 4;

    explicit HVPlayView(QWidget *parent = nullptr);
    explicit HVPlayView(const QRect &frame, QWidget *parent = nullptr);

    HVPlayViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(HVPlayViewDelegate *delegate) { m_delegate.set(delegate); }

    QWidget *viewVideoStyle() const { return modeBar(); }
    OlderCameraButton *buttonVideo() const { return modeButton(0); }
    OlderCameraButton *buttonFast() const { return modeButton(1); }
    OlderCameraButton *buttonPhoto() const { return modeButton(2); }

    void buttonHomeClick(QPushButton *button);
    // 4: the full picture; any other mode: the raised picture.
    void changePlayViewSize(int mode);
    // 1 record, 2 quick shot, 3 photograph; anything else changes nothing.
    void setButtonSelect(int mode);
    void showTipsName(const QString &text) { showTip(text); }
    void hideTips() { hideTip(); }

protected:
    void reportTap(QPushButton *button) override { buttonHomeClick(button); }

private:
    WeakDelegate<HVPlayViewDelegate> m_delegate;
};
