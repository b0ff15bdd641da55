#pragma once

#include "OlderOperationBar.h"
#include "WeakDelegate.h"

#include <QStringList>

class HVHomeOperationView;

// What the bar reports; an operation left as it is hears nothing.
class HVHomeOperationViewDelegate
{
public:
    virtual ~HVHomeOperationViewDelegate() = default;
    // tag: 815 file list, 816 operation, 817 capture.
    virtual void homeOperationViewClickedButtonAtIndex(HVHomeOperationView *view, int tag) {}
    // An option of the strip was pressed (result always empty); the delegate
    // asks selectPhotoPrama for the camera value it stands for.
    virtual void homeOperationViewResultSelectWithButton(HVHomeOperationView *view, const QString &result,
                                                         QPushButton *button)
    {
    }
};

// The later form of the older bottom bar: operation button (816), file-list
// button (815), capture button (817), the four photo modes (0 single,
// 1 timelapse, 2 self-timer, 3 burst) with their option strips, and the looks
// of recording and capture. Camera modes are 0 record, 1 quick shot, 2 photo.
// The strip shows short texts ("0.5s", "3p/s") and hands over the camera's
// own value texts of the same position.
class HVHomeOperationView : public OlderOperationBar
{
    Q_OBJECT
public:
    static constexpr int kFileManagerTag = 815;
    static constexpr int kOperationTag = 816;
    static constexpr int kCaptureTag = 817;
    static constexpr int kFirstOptionTag = 818;

    explicit HVHomeOperationView(QWidget *parent = nullptr);
    explicit HVHomeOperationView(const QRect &frame, QWidget *parent = nullptr);

    HVHomeOperationViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(HVHomeOperationViewDelegate *delegate) { m_delegate.set(delegate); }

    OlderCameraButton *buttonOperation() const { return operationButton(); }
    OlderCameraButton *buttonFileManager() const { return leftButton(); }
    bool isCapture() const { return m_isCapture; }
    quint64 currentMode() const { return m_currentMode; }
    quint64 currentPhotoMode() const { return m_currentPhotoMode; }
    QStringList arrarPrama() const { return m_arrarPrama; }
    QList<OlderCameraButton *> optionButtons() const;
    // Whether an option button has the chosen look.
    static bool isChosen(const QPushButton *button);

    void buttonOperationClick(QPushButton *button);
    // Stores the mode; 0 record, 1 quick shot, 2 photo set the buttons.
    void setCameraCurrentTypeAndImage(quint64 mode, const QImage &picture);
    void currentTakePhotoType(quint64 photoMode);
    void creatPramaSelectViewWithArrayValueTypePhoto(const QStringList &texts, const QString &value, quint64 photoMode);
    void actionSelectTime(QPushButton *button);
    QString selectPhotoPrama(QPushButton *button);
    void hideViewParamSelect();
    void setRecordingUI();
    void stopRecordingUI();
    void setCaptureUI();
    void stopCaptureUI();
    void setTakePhotoUI(quint64 photoMode);
    void stopTakePhotoUI();

protected:
    void reportTap(QPushButton *button) override { buttonOperationClick(button); }

private:
    void styleOption(OlderCameraButton *button, bool chosen);

    WeakDelegate<HVHomeOperationViewDelegate> m_delegate;
    bool m_isCapture = false;
    quint64 m_currentMode = 0;
    quint64 m_currentPhotoMode = 0;
    QStringList m_arrarPrama;
};
