#pragma once

#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

// The firmware screens' images ("pxw_downloading", "pxw_white_nor",
// "pxw_white_pre", "pxw_red_load_nor", "pxw_red_load_pre"): a bundled image of
// that name wins, otherwise a drawn stand-in.
namespace FirmwareArt {
QPixmap imageNamed(const QString &name);
} // namespace FirmwareArt

// The turning circle of the firmware screens: an image drawn at an angle.
class FirmwareCircleView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 10;
    // Between the circle's bottom and the first line of the text under it.
    static constexpr int kTextGap = 12;

    explicit FirmwareCircleView(const QPixmap &image, QWidget *parent = nullptr);
    void setAngle(int degrees);
    int angle() const { return m_angle; }

    // One tick of the counter all circles share: it grows by 2 and starts
    // again at 1 once it has passed 360.
    static int nextSharedAngle();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
    int m_angle = 0;
};

// A button drawn with a background image for its normal and its pressed
// state, and a title of its own for the selected (checked) state.
class FirmwareImageButton : public QPushButton
{
    Q_OBJECT
public:
    FirmwareImageButton(const QString &title, const QString &normalImage, const QString &pressedImage,
                        const QColor &titleColour, QWidget *parent = nullptr);
    void setSelectedTitle(const QString &title);
    QString selectedTitle() const { return m_selectedTitle; }
    // The title shown now.
    QString shownTitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_normal;
    QPixmap m_pressed;
    QColor m_titleColour;
    QString m_selectedTitle;
};
