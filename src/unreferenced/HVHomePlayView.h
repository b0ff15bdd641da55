#pragma once

#include "OlderModeView.h"
#include "WeakDelegate.h"

class HVHomePlayView;

// What the mode view reports; an operation left as it is hears nothing.
class HVHomePlayViewDelegate
{
public:
    virtual ~HVHomePlayViewDelegate() = default;
    // tag: 812 record, 813 quick shot, 814 photograph.
    virtual void homePlayViewClickedButtonAtIndex(HVHomePlayView *view, int tag) {}
};

// The later twin of HVPlayView: the same picture area and mode bar, buttons
// tagged 812 to 814, modes numbered 0 to 2, and a picture size that follows the
// camera's video resolution while recording.
class HVHomePlayView : public OlderModeView
{
    Q_OBJECT
public:
    static constexpr int kRecordTag = 812;
    static constexpr int kFastTag = 813;
    static constexpr int kPhotoTag = 814;

    explicit HVHomePlayView(QWidget *parent = nullptr);
    explicit HVHomePlayView(const QRect &frame, QWidget *parent = nullptr);

    HVHomePlayViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(HVHomePlayViewDelegate *delegate) { m_delegate.set(delegate); }

    QWidget *viewModeStyle() const { return modeBar(); }
    OlderCameraButton *buttonRecord() const { return modeButton(0); }
    OlderCameraButton *buttonFast() const { return modeButton(1); }
    OlderCameraButton *buttonPhoto() const { return modeButton(2); }

    void buttonHomeClick(QPushButton *button);
    // Any non-zero flag: the raised picture; 0: the full picture.
    void changePlayViewSize(unsigned raised);
    // 0 record, 1 quick shot, 2 photograph; anything else changes nothing.
    void setButtonSelect(unsigned mode);
    void showTipsWithContent(const QString &text) { showTip(text); }
    void hideTips() { hideTip(); }
    // A 4:3 resolution (or none known) fills the picture; any other raises it.
    void setRecordingPlayViewUI();
    void stopRecordingPlayViewUI() {}

protected:
    void reportTap(QPushButton *button) override { buttonHomeClick(button); }

private:
    WeakDelegate<HVHomePlayViewDelegate> m_delegate;
};
