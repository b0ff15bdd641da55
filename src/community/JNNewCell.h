#pragma once

#include <QPointer>
#include <QWidget>

#include <QLabel>

// A tile of the square's grid: a square picture, aspect-filled and clipped.
// Whatever frame it is given, it starts as a square of side (W - 12) / 2.
class JNNewCell : public QWidget
{
    Q_OBJECT
public:
    explicit JNNewCell(QWidget *parent = nullptr);

    static double side();
    QLabel *imageView() const { return m_imageView; }

Q_SIGNALS:
    void tapped();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<QLabel> m_imageView;
    bool m_pressed = false;
};
