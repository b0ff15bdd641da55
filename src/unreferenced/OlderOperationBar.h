#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

class OlderCameraButton;
class QPushButton;

// The body the two older bottom bars share, laid out about a big operation
// button on a 320-point-wide screen: the round backgrounds, the operation
// button, a left button that can show a given picture, a capture button at
// its right, the resolution and recording-time labels and a hidden option
// strip in the time label's place. The bars report taps and send nothing.
class OlderOperationBar : public QWidget
{
    Q_OBJECT
public:
    OlderCameraButton *operationButton() const { return m_operation; }
    OlderCameraButton *leftButton() const { return m_left; }
    OlderCameraButton *buttonCapture() const { return m_capture; }
    QLabel *labelTime() const { return m_labelTime; }
    QLabel *labelResolution() const { return m_labelResolution; }
    QWidget *viewParamSelect() const { return m_viewParamSelect; }
    QLabel *backgroundView() const { return m_background; }
    QLabel *innerRingView() const { return m_innerRing; }

    // 25 on a phone whose main screen is not 568 points high, else 0.
    static int verticalShift();

protected:
    struct Tags
    {
        int operation;
        int left;
        int capture;
        int time; // 0: untagged
    };
    enum class CameraMode { Record, QuickShot, Photo };

    OlderOperationBar(const QRect &frame, const Tags &tags, const QString &operationName, const QString &leftName,
                      QWidget *parent);

    // The buttons' looks for a camera mode; withLabels also sets the
    // resolution text and the strip (the later bar does).
    void applyCameraMode(CameraMode mode, const QImage &picture, bool withLabels);

    virtual void reportTap(QPushButton *button) = 0;

    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();

    QLabel *m_background = nullptr;
    QLabel *m_innerRing = nullptr;
    OlderCameraButton *m_operation = nullptr;
    OlderCameraButton *m_left = nullptr;
    OlderCameraButton *m_capture = nullptr;
    QLabel *m_labelResolution = nullptr;
    QLabel *m_labelTime = nullptr;
    QWidget *m_viewParamSelect = nullptr;
};
