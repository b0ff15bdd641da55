#include "SquareSegmentedControl.h"

#include "PlatformColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

namespace {
// A clear segment that draws only its bold title in its colour. It paints
// itself rather than through a style sheet of its own: a sheet per segment
// is parsed and polished again on every change of selection, and once more
// when the bar takes the control in.
class SegmentButton : public QPushButton
{
public:
    SegmentButton(const QString &title, QWidget *parent) : QPushButton(title, parent)
    {
        setFlat(true);
        setFocusPolicy(Qt::NoFocus);
    }
    void setTitleColor(const QColor &color)
    {
        if (color == m_color)
            return;
        m_color = color;
        update();
    }
    static QFont titleFont(QFont font)
    {
        font.setPixelSize(17);
        font.setBold(true);
        return font;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(titleFont(font()));
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }

private:
    QColor m_color;
};
} // namespace

SquareSegmentedControl::SquareSegmentedControl(const QStringList &titles, int segmentWidth, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("squareSegment"));
    setAttribute(Qt::WA_TranslucentBackground);
    constexpr int kHeight = 32;
    // Equal segments, wider than asked when a bold title needs it (a longer
    // language must not be clipped).
    const QFontMetrics metrics(SegmentButton::titleFont(font()));
    for (const QString &title : titles)
        segmentWidth = qMax(segmentWidth, metrics.horizontalAdvance(title) + 12);
    setFixedSize(segmentWidth * int(titles.size()), kHeight);
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new SegmentButton(titles.at(i), this);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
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
        static_cast<SegmentButton *>(m_buttons.at(i).data())
            ->setTitleColor(i == m_selected ? QColor(Qt::white) : PlatformColors::lightText());
    }
}
