#pragma once

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class QLabel;

// One video of a category list's grid: the picture on top (16:9 of the cell's
// width), the video's name and its author below it.
class JNVideoViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit JNVideoViewCell(QWidget *parent = nullptr);

    QLabel *imageView() const { return m_imageView; }
    QLabel *work() const { return m_work; }
    QLabel *author() const { return m_author; }

    // Lays the cell out for its width and fills it from a video item; the
    // picture comes from "thumbnailUrl" with placeholder shown meanwhile.
    void fill(const QVariantMap &item, const QPixmap &placeholder);
    // The address of the picture the cell shows or waits for.
    QString pictureAddress() const { return m_address; }
    bool hasPicture() const { return m_hasPicture; }

    // Item height for a width: the 16:9 picture and two text lines.
    static double itemHeight(double width) { return width * 9.0 / 16.0 + 38.0; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCell();
    void showPicture(const QPixmap &picture);

    QPointer<QLabel> m_imageView;
    QPointer<QLabel> m_work;
    QPointer<QLabel> m_author;
    QString m_address;
    QPixmap m_picture;
    bool m_hasPicture = false;
};
