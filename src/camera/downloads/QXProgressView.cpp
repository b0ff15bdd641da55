/*
 * Stacks two complete layers in one rounded bar: a track with its own label, and above it a fill
 * whose child label carries the same text. Setters push colours, fonts and text straight into
 * these subviews, which repaint themselves. Progress is nothing but the width of the upper layer.
 * The subviews must exist before a frame is applied, and the frame must be set before progress,
 * because the fill is measured from the bar's current width.
 */
#include "QXProgressView.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// A plain view that fills its rounded rectangle with one colour.
class RoundFill : public QWidget
{
public:
    using QWidget::QWidget;
    QColor color;
    qreal radius = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A default QColor is invalid, so nothing is painted until a colour has been set.
        if (!color.isValid())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(rect(), radius, radius);
    }
};

// The bar's rounded outline; it takes no touches.
class RoundBorder : public QWidget
{
public:
    explicit RoundBorder(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    QColor color;
    qreal width = 1;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (width <= 0 || !color.isValid())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal half = width / 2.0;
        // The pen is centred on its path, so the path moves in by half the width to keep the
        // stroke inside the widget. At width 4 a 100x20 bar gets a 96x16 path inset by 2.
        const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
        p.setPen(QPen(color, width));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, height() / 2.0, height() / 2.0);
    }
};

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
} // namespace

QXProgressView::QXProgressView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    qxInit();
    setFrame(frame);
}

void QXProgressView::qxInit()
{
    // Creation order is stacking order among siblings: track, track label, fill, then border.
    m_twoView = new RoundFill(this);
    m_twoView->setObjectName(QStringLiteral("twoView"));
    m_twoLabel = new QLabel(this);
    m_twoLabel->setObjectName(QStringLiteral("twoLabel"));
    m_twoLabel->setAlignment(Qt::AlignCenter);
    m_oneView = new RoundFill(this);
    m_oneView->setObjectName(QStringLiteral("oneView"));
    // oneLabel is a child of the fill, so the fill's edge cuts it off.
    m_oneLabel = new QLabel(m_oneView);
    m_oneLabel->setObjectName(QStringLiteral("oneLabel"));
    m_oneLabel->setAlignment(Qt::AlignCenter);
    auto *border = new RoundBorder(this);
    border->setObjectName(QStringLiteral("border"));
    border->color = Qt::black;
    m_border = border;
}

void QXProgressView::setFrame(const QRect &frame)
{
    setGeometry(frame);
    qxFrame(frame.size());
}

void QXProgressView::qxFrame(const QSize &size)
{
    const QRect full(QPoint(0, 0), size);
    m_oneView->setGeometry(full);
    static_cast<RoundFill *>(m_oneView)->radius = size.height() / 2.0;
    static_cast<RoundFill *>(m_twoView)->radius = size.height() / 2.0;
    // Keeps the full bar's size even when the fill narrows, so both centred texts stay exactly
    // aligned.
    m_oneLabel->setGeometry(full);
    m_twoView->setGeometry(full);
    m_twoLabel->setGeometry(full);
    m_border->setGeometry(full);
    m_border->raise();
    update();
}

void QXProgressView::setNoColor(const QColor &color)
{
    m_noColor = color;
    static_cast<RoundFill *>(m_twoView)->color = color;
    m_twoView->update();
    // The label over the fill takes the track's colour to stay readable there.
    setTextColor(m_oneLabel, color);
}

void QXProgressView::setPrsColor(const QColor &color)
{
    m_prsColor = color;
    static_cast<RoundFill *>(m_oneView)->color = color;
    m_oneView->update();
    setTextColor(m_twoLabel, color);
}

void QXProgressView::setProgress(double fraction)
{
    // Adding 0.5 before the cast rounds to the nearest pixel: width 150 at 0.25 gives 37.5, then
    // 38.
    m_oneView->setGeometry(0, 0, int(width() * fraction + 0.5), height());
}

void QXProgressView::setText(const QString &text)
{
    m_oneLabel->setText(text);
    m_twoLabel->setText(text);
}

void QXProgressView::setTextFont(const QFont &font)
{
    m_oneLabel->setFont(font);
    m_twoLabel->setFont(font);
}

void QXProgressView::setBorderWidth(qint64 width)
{
    static_cast<RoundBorder *>(m_border)->width = qreal(width);
    m_border->update();
}

void QXProgressView::setBorderColor(const QColor &color)
{
    static_cast<RoundBorder *>(m_border)->color = color;
    m_border->update();
}
