#include "EaglUIView.h"

#include <QPainter>

namespace {
// The live picture is fitted into the surface without distortion; the frozen
// picture must sit exactly where it was, or the picture jumps at every shutter
// press. Both use this one rule.
QRect fittedRect(const QSize &picture, const QSize &area)
{
    QSize size = picture.scaled(area, Qt::KeepAspectRatio);
    // A side that falls short by a rounding's pixel or two reaches the edge:
    // a sliver of black beside a picture of the area's own shape is a flaw.
    if (area.width() - size.width() <= 2)
        size.setWidth(area.width());
    if (area.height() - size.height() <= 2)
        size.setHeight(area.height());
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

// The snapshot view: its picture fitted and centred on black, like the live one.
class SnapshotView : public QLabel
{
public:
    explicit SnapshotView(QWidget *parent) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QPixmap picture = pixmap();
        if (picture.isNull())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(fittedRect(picture.size(), size()), picture);
    }
};
} // namespace

EaglUIView::EaglUIView(QWidget *parent) : QWidget(parent)
{
    initView();
}

EaglUIView::EaglUIView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
    initView();
}

void EaglUIView::initView()
{
    setObjectName(QStringLiteral("playView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The snapshot view takes the view's bounds at creation; the screen sets its frame later.
    m_snapshotImgView = new SnapshotView(this);
    m_snapshotImgView->setObjectName(QStringLiteral("snapshotImgView"));
    m_snapshotImgView->setGeometry(rect());
    m_snapshotImgView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_snapshotImgView->raise();
}

void EaglUIView::setFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void EaglUIView::clearFrame()
{
    m_frame = QImage();
    update();
}

void EaglUIView::setSnapshotImage(const QImage &image)
{
    m_snapshot = image;
    if (image.isNull())
        m_snapshotImgView->clear();
    else
        m_snapshotImgView->setPixmap(QPixmap::fromImage(image));
    m_snapshotImgView->raise();
}

void EaglUIView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    // Fit the picture in the surface without distorting it, as a video output does.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fittedRect(m_frame.size(), size()), m_frame);
}
