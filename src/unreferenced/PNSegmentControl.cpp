/*
 * Draws a row of equally wide segments of which one is selected, and reports when a tap changes
 * the selection. The selected index is the control's state, and the buttons' checked flags mirror
 * it through selectAtIndex. Each button is identified by a tag of kTagBase plus its position.
 */
#include "PNSegmentControl.h"

#include "ImageAssets.h"
#include "ResizableImage.h"

#include <QPainter>

namespace {

// A segment: its title in one colour when selected and another otherwise,
// over the stretched background of its state.
class SegmentButton : public QPushButton
{
public:
    SegmentButton(const QVariantMap &config, QWidget *parent) : QPushButton(parent)
    {
        m_normalColor = config.value(QStringLiteral("normalColor")).value<QColor>();
        m_selectColor = config.value(QStringLiteral("selectColor")).value<QColor>();
        m_normal = background(config.value(QStringLiteral("normal")).toString());
        m_highlight = background(config.value(QStringLiteral("highlight")).toString());
        m_selected = background(config.value(QStringLiteral("selected")).toString());
        setCheckable(true);
        setFlat(true);
        QFont f = font();
        f.setPixelSize(14);
        setFont(f);
    }

    QColor titleColor() const { return isChecked() ? m_selectColor : m_normalColor; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Checked wins over pressed, so the selected segment does not flash its highlight when
        // touched.
        const ResizableImage &back = isChecked() ? m_selected : isDown() ? m_highlight : m_normal;
        back.draw(&painter, rect());
        // A colour missing from the configuration is invalid, and the title is then drawn in
        // black.
        painter.setPen(titleColor().isValid() ? titleColor() : QColor(Qt::black));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    static ResizableImage background(const QString &name)
    {
        if (name.isEmpty())
            return ResizableImage();
        return ResizableImage::stretchable(ImageAssets::imageNamed(name), 15, 0);
    }

    QColor m_normalColor;
    QColor m_selectColor;
    ResizableImage m_normal;
    ResizableImage m_highlight;
    ResizableImage m_selected;
};

} // namespace

PNSegmentControl::PNSegmentControl(const QRect &frame, const QList<QVariantMap> &configArray,
                                   const QStringList &nameArray, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("segmentControl"));
    setGeometry(frame);
    const qsizetype count = configArray.size();
    const double itemWidth = count > 0 ? double(frame.width()) / double(count) : 0;
    for (qsizetype i = 0; i < count; ++i) {
        auto *button = new SegmentButton(configArray.at(i), this);
        button->setObjectName(QStringLiteral("segmentItem%1").arg(i));
        button->setText(nameArray.value(i));
        // Both edges are rounded from the exact position, so neighbours meet without gaps: a width
        // of 320 in three gives edges 0, 107, 213, 320 and widths 107, 106, 107.
        button->setGeometry(qRound(i * itemWidth), 0, qRound((i + 1) * itemWidth) - qRound(i * itemWidth),
                            frame.height());
        button->setProperty("tag", qint64(kTagBase + i));
        connect(button, &QPushButton::clicked, this, [this, button] { tapOnItemButton(button); });
        m_buttons << button;
    }
    // The buttons show the first selection at once.
    selectAtIndex(m_selectedIndex);
}

// Moves the selection without emitting valueChanged, so code that sets the index gets no signal
// back; only a tap on another segment emits.
void PNSegmentControl::setSelectedIndex(qint64 index)
{
    m_selectedIndex = index;
    selectAtIndex(index);
}

void PNSegmentControl::selectAtIndex(qint64 index)
{
    // An index that matches no tag leaves every segment unchecked.
    for (QPushButton *button : m_buttons)
        button->setChecked(button->property("tag").toLongLong() == kTagBase + index);
}

void PNSegmentControl::tapOnItemButton(QPushButton *button)
{
    const qint64 index = button->property("tag").toLongLong() - kTagBase;
    if (index == m_selectedIndex) {
        selectAtIndex(m_selectedIndex); // a checkable button un-checks itself on a tap
        return;
    }
    // The selection is updated before the signal, so a slot reading the control already sees the
    // new index.
    setSelectedIndex(index);
    Q_EMIT valueChanged(index);
}

QPushButton *PNSegmentControl::buttonWithTag(qint64 tag) const
{
    for (QPushButton *button : m_buttons) {
        if (button->property("tag").toLongLong() == tag)
            return button;
    }
    return nullptr;
}
