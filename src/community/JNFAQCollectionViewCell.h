#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;

// One question category of the FAQ grid: its 68 x 68 picture and its title
// below. A touch shows the highlighted picture until it ends; a touch that
// ends on the cell selects it.
class JNFAQCollectionViewCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kImageSide = 68;
    // The title may run wider than the picture: the cell reaches this far to
    // each side of it.
    static constexpr int kSideMargin = 16;

    explicit JNFAQCollectionViewCell(QWidget *parent = nullptr);

    void setupContent();
    QLabel *imageView() const { return m_imageView; }
    QLabel *label() const { return m_label; }
    void setImages(const QPixmap &image, const QPixmap &highlighted);
    bool isHighlighted() const { return m_highlighted; }

Q_SIGNALS:
    void selected();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHighlighted(bool highlighted);

    QPointer<QLabel> m_imageView;
    QPointer<QLabel> m_label;
    QPixmap m_image;
    QPixmap m_highlightedImage;
    bool m_highlighted = false;
};
