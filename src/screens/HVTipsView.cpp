/*
 * Builds the banner from a dark layer and two text lines, and turns a double tap on it into a
 * dismissal. Both constructors end in initView(), and layoutLabels() works out the child frames
 * from the current size, so it runs again after a resize or a change of tip label.
 */
#include "HVTipsView.h"

#include "Fonts.h"
#include "Localization.h"

#include <QLabel>
#include <QMouseEvent>

namespace {
constexpr int kLabelWidth = 320;
constexpr int kLabelHeight = 30;
// White words on a clear background, over the dark layer.
const QString kLine = QStringLiteral("color: white; background: transparent;");

QFont bannerFont(int pointSize)
{
    return Fonts::face(Fonts::Face::Condensed, pointSize);
}
} // namespace

HVTipsView::HVTipsView(QWidget *parent) : QWidget(parent)
{
    initView();
}

HVTipsView::HVTipsView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    // Set first, so that the layout at the end of initView() already uses the given size.
    setGeometry(frame);
    initView();
}

void HVTipsView::initView()
{
    setObjectName(QStringLiteral("tipsView"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAutoFillBackground(false);

    m_dark = new QWidget(this);
    m_dark->setObjectName(QStringLiteral("tipsDarkLayer"));
    m_dark->setAttribute(Qt::WA_StyledBackground, true);
    m_dark->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 102);"));
    // The layer does not handle the touches itself; they reach the banner,
    // which keeps them from the screen beneath.
    m_dark->setAttribute(Qt::WA_TransparentForMouseEvents, true);

    m_labelTip = new QLabel(this);
    m_labelTip->setObjectName(QStringLiteral("labelTip"));
    m_labelTip->setAlignment(Qt::AlignCenter);
    m_labelTip->setFont(bannerFont(18));
    m_labelTip->setStyleSheet(kLine);
    m_labelTip->setAttribute(Qt::WA_TransparentForMouseEvents, true);

    m_labelHint = new QLabel(localized("alert_user_label"), this);
    m_labelHint->setObjectName(QStringLiteral("labelUserHint"));
    m_labelHint->setAlignment(Qt::AlignCenter);
    m_labelHint->setFont(bannerFont(16));
    m_labelHint->setStyleSheet(kLine);
    m_labelHint->setAttribute(Qt::WA_TransparentForMouseEvents, true);

    layoutLabels();
}

void HVTipsView::setLabelTip(QLabel *label)
{
    // Passing the current label again must stop here, or it would be deleted and then used.
    // Otherwise the banner takes the new label over, and pointers to the old one go stale.
    if (!label || label == m_labelTip)
        return;
    delete m_labelTip;
    m_labelTip = label;
    m_labelTip->setParent(this);
    layoutLabels();
}

// On a 375 x 667 banner the tip lands at x 27, y 318 (333 - 15) and the hint at x 0, y 373 (333 +
// 40).
void HVTipsView::layoutLabels()
{
    m_dark->setGeometry(rect());
    // The first line is centred on the banner; the second keeps its frame at
    // the left edge.
    m_labelTip->setGeometry((width() - kLabelWidth) / 2, height() / 2 - kLabelHeight / 2, kLabelWidth, kLabelHeight);
    m_labelHint->setGeometry(0, height() / 2 + 40, kLabelWidth, kLabelHeight);
}

void HVTipsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLabels();
}

void HVTipsView::mousePressEvent(QMouseEvent *event)
{
    // QWidget's own handler would ignore the press, which passes it on to the parent.
    event->accept();
}

void HVTipsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    doubleTap();
}

void HVTipsView::doubleTap()
{
    // Hidden first, so the banner is already gone when the delegate moves the stack.
    hide();
    if (m_delegate)
        m_delegate->tipsView(this);
}

void HVTipsView::miss()
{
    if (m_delegate)
        m_delegate->tipsView(this);
}
