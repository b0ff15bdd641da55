#pragma once

#include "WeakDelegate.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class HVCameraBottomView;
class LiveViewButton;
class QPushButton;

// What the bottom bar reports. A delegate that is gone hears nothing.
class HVCameraBottomViewDelegate
{
public:
    virtual ~HVCameraBottomViewDelegate() = default;
    // 22 album button, 23 shutter, 24 third button (PIV / photo mode).
    virtual void cameraBottomViewButtonIndex(HVCameraBottomView *view, int tag) = 0;
    // An option of the strip was pressed (text always empty); the bar marks
    // nothing until the screen accepts it with selectPhotoPrama.
    virtual void cameraBottomViewResultSelectWithButton(HVCameraBottomView *view, const QString &result,
                                                        QPushButton *button) = 0;
};

// The live view's lower panel: album button, shutter, PIV / photo-mode button,
// the option strip of the photo mode, the battery panel, the resolution and the
// record time. It draws and reports; the screen decides.
class HVCameraBottomView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAlbumTag = 22;
    static constexpr int kShutterTag = 23;
    static constexpr int kCaptureTag = 24;
    static constexpr int kFirstOptionTag = 25;

    explicit HVCameraBottomView(const QRect &frame, QWidget *parent = nullptr);

    HVCameraBottomViewDelegate *delegate() const;
    void setDelegate(HVCameraBottomViewDelegate *delegate);

    LiveViewButton *buttonOperation() const { return m_buttonOperation; }
    LiveViewButton *buttonFileManager() const { return m_buttonFileManager; }
    LiveViewButton *buttonCapture() const { return m_buttonCapture; }
    QLabel *labelResolution() const { return m_labelResolution; }
    QWidget *viewCameraPhoneValue() const { return m_viewCameraPhoneValue; }
    QLabel *labelCamera() const { return m_labelCamera; }
    QLabel *labelCameraVlaue() const { return m_labelCameraVlaue; }
    QLabel *label() const { return m_label; }
    QLabel *labelPhone() const { return m_labelPhone; }
    QLabel *labelPhoneVlaue() const { return m_labelPhoneVlaue; }
    QLabel *labelPhoneTips() const { return m_labelPhoneTips; }
    QWidget *viewParamSelect() const { return m_viewParamSelect; }
    QLabel *labelTime() const { return m_labelTime; }
    unsigned currentPhotoMode() const { return m_currentPhotoMode; }
    QStringList arrarPrama() const { return m_arrarPrama; }
    QList<QPushButton *> optionButtons() const;

    void setCameraCurrentTypeCurrentTakePhotoTypeAndImage(unsigned type, unsigned photoMode, const QImage &image);
    void currentTakePhotoType(unsigned photoMode);
    void creatPramaSelectViewWithArrayValueTypePhoto(const QStringList &texts, const QString &value,
                                                     unsigned photoMode);
    QString selectPhotoPrama(QPushButton *button);
    void hideViewParamSelect();
    bool isParamSelectShown() const;
    void setRecordingUI();
    void stopRecordingUI();
    bool isTimeShown() const;
    void showCameraBatteryStatus(unsigned status);

    void buttonOperationClick(QPushButton *button);
    void actionSelectTime(QPushButton *button);

    // The vertical shift of the buttons for a screen height.
    static int verticalShift(int screenHeight);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void initView();
    void layoutContent();
    static void setOpacity(QWidget *widget, double opacity);
    static double opacity(const QWidget *widget);
    void styleOption(QPushButton *button, bool marked);

    WeakDelegate<HVCameraBottomViewDelegate> m_delegate;

    LiveViewButton *m_buttonOperation = nullptr;
    LiveViewButton *m_buttonFileManager = nullptr;
    LiveViewButton *m_buttonCapture = nullptr;
    QLabel *m_labelResolution = nullptr;
    QWidget *m_viewCameraPhoneValue = nullptr;
    QLabel *m_labelCamera = nullptr;
    QLabel *m_labelCameraVlaue = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_labelPhone = nullptr;
    QLabel *m_labelPhoneVlaue = nullptr;
    QLabel *m_labelPhoneTips = nullptr;
    QWidget *m_viewParamSelect = nullptr;
    QLabel *m_labelTime = nullptr;
    unsigned m_currentPhotoMode = 0;
    QStringList m_arrarPrama;
    static constexpr int kOptionFontSize = 22;
    static constexpr int kSmallestOptionFontSize = 12;
    // The room left beside an option's text, split between its two sides: the
    // options stand apart at the strip's own 22 points.
    static constexpr int kOptionGap = 6;
    int m_optionFontSize = kOptionFontSize;
};
