#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QString>

// The live view's drawn pictures ("shutter_nor", "img_nor", "zhuapai_dis",
// "photo_nor", "back_nor", the guides "lead_record"/"lead_photo", ...), so the
// bars need no image files. An unknown name gives a null pixmap.
namespace LiveViewArt {
QPixmap image(const QString &name, const QSize &size = QSize(77, 77));

// What a layout's first-use guide says: the layout's name, how its shutter
// works, and the swipe that leads to the other layout (-1 left, 1 right).
struct GuideText
{
    QString title;
    QString how;
    QString swipe;
    int swipeDirection = 0;
    QString close;
};
GuideText guideText(bool photo);
} // namespace LiveViewArt

// A button drawn from a normal and a pressed background picture, each given by
// name or, for the album button, as an image; a missing pressed picture shows
// the normal one. Clipped to a circle of cornerRadius when set.
class LiveViewButton : public QPushButton
{
    Q_OBJECT
public:
    explicit LiveViewButton(QWidget *parent = nullptr);

    void setBackgroundNames(const QString &normal, const QString &pressed);
    void setNormalImage(const QImage &image); // names the picture "<image>"
    void setPressedName(const QString &pressed);
    QString normalName() const { return m_normalName; }
    QString pressedName() const { return m_pressedName; }
    QImage normalImage() const { return m_normalImage; }
    void setCornerRadius(int radius);
    // Where the pictures are drawn, in the button's coordinates; the whole
    // button unless set (a touch area larger than its picture).
    void setPictureRect(const QRect &rect);
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_normalName;
    QString m_pressedName;
    QImage m_normalImage;
    int m_radius = 0;
    QRect m_pictureRect;
};
