#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

// The live picture's drawing surface: paints the newest frame the live player
// hands it, kept in shape and centred on black. On top sits snapshotImgView,
// the frozen picture shown while the player is stopped (empty otherwise).
class EaglUIView : public QWidget
{
    Q_OBJECT
public:
    explicit EaglUIView(QWidget *parent = nullptr);
    EaglUIView(const QRect &frame, QWidget *parent = nullptr);

    QLabel *snapshotImgView() const { return m_snapshotImgView; }

    // The newest live frame (main thread).
    void setFrame(const QImage &frame);
    QImage currentFrame() const { return m_frame; }
    void clearFrame();

    // Puts image into the snapshot view over the picture; a null image empties it.
    void setSnapshotImage(const QImage &image);
    QImage snapshotImage() const { return m_snapshot; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initView();

    QLabel *m_snapshotImgView = nullptr;
    QImage m_frame;
    QImage m_snapshot;
};
