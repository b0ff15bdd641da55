/*
 * Draws a storage bar from stacked widgets: a red-orange base, a dark child for the free share and
 * a centred label. The constructor builds them and lays them out once. Later updates reuse the
 * same widgets and change only the text and the geometry.
 */
#include "HVProgressView.h"

#include "Localization.h"

namespace {
void fill(QWidget *w, const QColor &color)
{
    // A plain child widget shows its parent through until auto-fill is on; the palette colour
    // alone would not appear.
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, color);
    w->setPalette(palette);
}
} // namespace

HVProgressView::HVProgressView(const QRect &frame, const QString &total, const QString &free, double fraction,
                               QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    fill(this, QColor(208, 66, 42));
    const double p = fraction == fraction ? qBound(0.0, fraction, 1.0) : 0.0;
    const int w = frame.width();
    m_progressView = new QWidget(this);
    m_progressView->setObjectName(QStringLiteral("progressView"));
    fill(m_progressView, QColor(42, 42, 44));
    // For a width of 320 and p = 0.25, x is 240 and the width 80, so the dark part ends at the
    // right edge.
    m_progressView->setGeometry(int(w * (1 - p) + 0.5), 0, int(w * p + 0.5), frame.height());
    // Created after the dark part, so it stacks above it; without auto-fill both colours stay
    // visible behind the text.
    m_destatileLabel = new QLabel(text(total, free), this);
    m_destatileLabel->setObjectName(QStringLiteral("destatileLabel"));
    m_destatileLabel->setGeometry(0, 0, frame.width(), frame.height());
    m_destatileLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_destatileLabel->font();
    font.setPixelSize(10);
    m_destatileLabel->setFont(font);
    QPalette palette = m_destatileLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(235, 194, 188));
    m_destatileLabel->setPalette(palette);
}

QString HVProgressView::text(const QString &total, const QString &free)
{
    // Free space first, total second.
    return localized("camera_file_system_space").arg(free, total);
}

void HVProgressView::setProgressDestatileTotalDestatileFree(double fraction, const QString &total, const QString &free)
{
    m_destatileLabel->setText(text(total, free));
    m_destatileLabel->setGeometry(rect());
    // An unreadable disk gives 0/0: show it as full rather than a garbage width.
    const double p = fraction == fraction ? qBound(0.0, fraction, 1.0) : 0.0;
    m_progressView->setGeometry(int(width() * (1 - p) + 0.5), 0, int(width() * p + 0.5), height());
}
