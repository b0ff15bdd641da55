#pragma once

#include <QColor>
#include <QLabel>
#include <QPoint>
#include <QWidget>

class OlderCameraButton;
class QPushButton;

// The body the two older mode views share: a 320 x 240 picture area over a bar
// of three capture-mode buttons (record, quick shot, photograph), a hidden
// one-line tip, and a tap anywhere off the buttons that shows or hides the bar
// while the picture sits at the top. The views differ only in names, tags and
// numbering; they report taps and send nothing to the camera.
class OlderModeView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 320;
    static constexpr int kPictureHeight = 240;
    static constexpr int kRaise = 31;
    static constexpr int kBarHeight = 60;

    QWidget *pView() const { return m_pView; }
    QLabel *labelTip() const { return m_labelTip; }

    // The one-tap handler: toggles the bar only while the picture's top edge is at 0.
    void playViewHide();

    bool isPictureRaised() const;
    QColor modeBarBackground() const { return m_barColor; }
    // Whether a mode button has the selected look.
    static bool hasSelectedLook(const QPushButton *button);

protected:
    // tags: record, quick shot, photograph; barTag 0 leaves the bar untagged.
    OlderModeView(const QRect &frame, const int (&tags)[3], int barTag, QWidget *parent);

    QWidget *modeBar() const { return m_modeBar; }
    OlderCameraButton *modeButton(int index) const { return m_buttons[index]; }

    void showFullPicture();
    void showRaisedPicture();
    // Selects the button at index 0..2; any other index changes nothing.
    void selectModeButton(int index);
    void showTip(const QString &text);
    void hideTip();

    virtual void reportTap(QPushButton *button) = 0;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setBarColor(const QColor &color);
    void styleModeButton(OlderCameraButton *button, bool selected);

    QWidget *m_pView = nullptr;
    QWidget *m_modeBar = nullptr;
    QWidget *m_barShade = nullptr;
    OlderCameraButton *m_buttons[3] = {};
    QLabel *m_labelTip = nullptr;
    QColor m_barColor;
    QPoint m_pressAt;
    bool m_pressed = false;
};
