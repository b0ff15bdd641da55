#pragma once

#include <QColor>
#include <QImage>
#include <QPushButton>
#include <QString>

// A button of the older camera views: a background picture for the normal and
// the pressed state (by name, or a given image for the normal state), a title
// in its own colour and font, and a layer border. A missing pressed picture
// shows the normal one. Clipped to a rounded rectangle when a corner radius is set.
class OlderCameraButton : public QPushButton
{
    Q_OBJECT
public:
    explicit OlderCameraButton(QWidget *parent = nullptr);

    void setBackgroundNames(const QString &normal, const QString &pressed);
    // Shows image in the normal state and no pressed picture.
    void setBackgroundPicture(const QImage &image);
    QString normalName() const { return m_normalName; } // "<image>" for a given picture
    QString pressedName() const { return m_pressedName; }

    void setTitleColor(const QColor &color);
    QColor titleColor() const { return m_titleColor; }

    void setCornerRadius(double radius);
    double cornerRadius() const { return m_radius; }

    void setBorderWidth(double width);
    double borderWidth() const { return m_borderWidth; }
    void setBorderColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }

    int tag() const { return property("tag").toInt(); }
    void setTag(int tag) { setProperty("tag", tag); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_normalName;
    QString m_pressedName;
    QImage m_picture;
    QColor m_titleColor = Qt::white;
    double m_radius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
};
