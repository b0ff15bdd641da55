#pragma once

#include "RQPhoto.h"

#include <QWidget>

class QLabel;

// The translucent bar with a page's caption at the bottom of a page.
class RQCaptionView : public QWidget
{
    Q_OBJECT
public:
    explicit RQCaptionView(const RQPhotoPtr &photo, QWidget *parent = nullptr);

    RQPhotoPtr photo() const { return m_photo; }
    QLabel *label() const { return m_label; }
    void setupCaption();
    // The bar's size for a width: the caption's wrapped height plus 20.
    QSize sizeThatFits(const QSize &size) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    RQPhotoPtr m_photo;
    QLabel *m_label = nullptr;
};
