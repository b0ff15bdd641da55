#include "SquareSegmentedControl.h"

#include <QFontMetrics>
#include <QPushButton>

SquareSegmentedControl::SquareSegmentedControl(const QStringList &titles, int segmentWidth, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("squareSegment"));
    setAttribute(Qt::WA_TranslucentBackground);
    constexpr int kHeight = 32;
    // Equal segments, wider than asked when a bold title needs it (a longer
    // language must not be clipped).
    QFont bold = font();
    bold.setPixelSize(17);
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (const QString &title : titles)
        segmentWidth = qMax(segmentWidth, metrics.horizontalAdvance(title) + 12);
    setFixedSize(segmentWidth * int(titles.size()), kHeight);
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new QPushButton(titles.at(i), this);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(i * segmentWidth, 0, segmentWidth, 24);
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (i == m_selected)
                return;
            setSelectedSegmentIndex(i);
            Q_EMIT valueChanged(i);
        });
        m_buttons << button;
    }
    restyle();
}

QPushButton *SquareSegmentedControl::segmentButton(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index).data() : nullptr;
}

void SquareSegmentedControl::setSelectedSegmentIndex(int index)
{
    if (index < 0 || index >= m_buttons.size() || index == m_selected)
        return;
    m_selected = index;
    restyle();
}

void SquareSegmentedControl::restyle()
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (!m_buttons.at(i))
            continue;
        m_buttons.at(i)->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; font-size: 17px; "
                           "font-weight: bold; color: %1; }")
                .arg(i == m_selected ? QStringLiteral("white") : QStringLiteral("rgb(170, 170, 170)")));
    }
}
