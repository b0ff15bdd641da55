#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class EaglUIView;

// The live view's picture area under the top bar: the drawing surface
// (playView) and a one-line tip over the picture. The surface always has the
// 4:3 shape of the screen width; in the 16:9 area it is centred vertically and
// the area clips its top and bottom.
class HVCameraPlayView : public QWidget
{
    Q_OBJECT
public:
    explicit HVCameraPlayView(const QRect &frame, QWidget *parent = nullptr);

    EaglUIView *playView() const { return m_playView; }
    QLabel *labelTip() const { return m_labelTip; }
    QLabel *imgView() const { return m_imgView; }
    QPushButton *buttonTap() const { return m_buttonTap; }

    void showTipsWithContent(const QString &text);
    void hideTips();
    bool isTipShown() const;

    // A view of the screen's own over the picture (the self-timer's count):
    // placed where the screen asks while no tip shows, and below the tip while
    // one does, so that neither covers the other.
    void keepClearOfTip(QWidget *view, const QPoint &position);

    // Toggles imgView; nothing on screen calls it.
    void actionShow();

    // The screen width the surface is laid out for (the window's width).
    static int screenWidth();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void initView();
    void layoutContent();

    void placeClearOfTip();

    EaglUIView *m_playView = nullptr;
    QPointer<QWidget> m_clearOfTip;
    QPoint m_clearOfTipPosition;
    QLabel *m_labelTip = nullptr;
    QLabel *m_imgView = nullptr;
    QPushButton *m_buttonTap = nullptr;
};
