#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;

// One item of the album grid: its square thumbnail and, on a video, the play
// icon in the middle.
class JNMyVideoCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPlaySide = 20;

    explicit JNMyVideoCell(QWidget *parent = nullptr);

    QPixmap image() const { return m_image; }
    // Sets the picture (a null one shows the cell's empty look).
    void setImage(const QPixmap &image);
    QLabel *imageView() const { return m_imageView; }
    QLabel *playIV() const { return m_playIV; }
    void setShowsPlay(bool shows);
    bool showsPlay() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCell();

    QPixmap m_image;
    QPointer<QLabel> m_imageView;
    QPointer<QLabel> m_playIV;
};
