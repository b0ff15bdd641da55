#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

// One picture of the hot-photo grid: the picture fills the square cell
// (aspect fill, cut to the cell).
class JNPicBrowserCell : public QWidget
{
    Q_OBJECT
public:
    explicit JNPicBrowserCell(QWidget *parent = nullptr);

    QLabel *buttonImage() const { return m_buttonImage; }
    // Shows placeholder, then the picture at address once it arrives.
    void setPicture(const QString &address, const QPixmap &placeholder);
    QString pictureAddress() const { return m_address; }
    bool hasPicture() const { return m_hasPicture; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture(const QPixmap &picture);

    QPointer<QLabel> m_buttonImage;
    QString m_address;
    QPixmap m_picture;
    bool m_hasPicture = false;
};
