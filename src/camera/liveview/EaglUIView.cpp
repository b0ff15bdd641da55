#include "EaglUIView.h"

#include <QPainter>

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
    m_snapshotImgView = new QLabel(this);
    m_snapshotImgView->setObjectName(QStringLiteral("snapshotImgView"));
    m_snapshotImgView->setGeometry(rect());
    m_snapshotImgView->setScaledContents(true);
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
    QSize size = m_frame.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}
