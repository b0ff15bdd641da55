/*
 * Lays out one flat push button per title and keeps the index of the selected one. A click goes
 * through tapped(), which selects the segment and then emits valueChanged;
 * setSelectedSegmentIndex() only restyles, so an owner can follow its pager without being called
 * back. sizeHint() and resizeEvent() measure titles with the same titleWidth(), which keeps the
 * asked-for width and the shares in step.
 */
#include "HVFilePageControl.h"
#include "Fonts.h"

HVFilePageControl::HVFilePageControl(const QStringList &items, QWidget *parent) : QWidget(parent)
{
    for (int i = 0; i < items.size(); ++i) {
        auto *segment = new QPushButton(items.at(i), this);
        segment->setObjectName(QStringLiteral("segment%1").arg(i));
        segment->setFocusPolicy(Qt::NoFocus);
        segment->setFont(Fonts::face(Fonts::Face::HelveticaBold, 18));
        connect(segment, &QPushButton::clicked, this, [this, i] { tapped(i); });
        m_segments.append(segment);
    }
    restyle();
}

namespace {
constexpr int kTitlePadding = 14;

int titleWidth(const QPushButton *segment)
{
    return segment->fontMetrics().horizontalAdvance(segment->text()) + kTitlePadding;
}
} // namespace

QSize HVFilePageControl::sizeHint() const
{
    int width = 0;
    for (const QPushButton *segment : m_segments)
        width += titleWidth(segment);
    return QSize(width, 44);
}

void HVFilePageControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int total = qMax(1, sizeHint().width());
    int x = 0;
    int used = 0;
    for (int i = 0; i < m_segments.size(); ++i) {
        used += titleWidth(m_segments.at(i));
        // Each right edge comes from the running sum, so rounding does not add up, and the last
        // one is width() itself. Title widths of 50, 60 and 90 in 300 pixels give edges at 75, 165
        // and 300.
        const int right = i + 1 == m_segments.size() ? width() : width() * used / total;
        m_segments.at(i)->setGeometry(x, 0, right - x, height());
        x = right;
    }
}

void HVFilePageControl::setSelectedSegmentIndex(int index)
{
    if (index < 0 || index >= m_segments.size())
        return;
    m_selected = index;
    restyle();
}

void HVFilePageControl::tapped(int index)
{
    if (!m_interaction)
        return;
    // Selected before the signal, so a slot that reads selectedSegmentIndex() sees the new index.
    setSelectedSegmentIndex(index);
    Q_EMIT valueChanged(index);
}

void HVFilePageControl::restyle()
{
    for (int i = 0; i < m_segments.size(); ++i) {
        // The tint is clear: only the title's colour tells the selected page.
        const QString colour = i == m_selected ? QStringLiteral("white") : QStringLiteral("rgb(220, 139, 135)");
        m_segments.at(i)->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }").arg(colour));
    }
}
