#pragma once

#include "ThumbTarget.h"

#include <QImage>
#include <QLabel>
#include <QString>

// An image view that remembers which camera file it is showing, so a picture
// that arrives late is applied only while the view still shows that file.
class HVThumbImageView : public QLabel, public ThumbTarget
{
    Q_OBJECT
public:
    explicit HVThumbImageView(QWidget *parent = nullptr);

    QString path() const override { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    // Shows image when picturePath is the view's current path; false otherwise.
    bool applyImageForPath(const QImage &image, const QString &picturePath) override;
    QObject *context() override { return this; }

private:
    QString m_path; // "" until the view is given a file
};
