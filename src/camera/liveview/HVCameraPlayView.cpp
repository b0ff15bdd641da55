/*
 * Keeps the picture area's children in place: a surface sized from the screen width, a tip line
 * that is shown through its opacity, and one outside view that must not overlap that tip. Resizes,
 * showing or hiding the tip, and handing in an outside view all end in placeClearOfTip. It works
 * from the stored wanted position, not from where the view now stands, so these calls can come in
 * any order.
 */
#include "HVCameraPlayView.h"

#include "EaglUIView.h"
#include "Fonts.h"
#include "Localization.h"
#include "Window.h"

#include <QGraphicsOpacityEffect>
#include <QResizeEvent>

HVCameraPlayView::HVCameraPlayView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cameraPlayView"));
    setGeometry(frame);
    initView();
}

// Takes the window's shorter side, so an 800 by 600 window gives 600. With no key window, or one
// whose shorter side is still 0, the fixed Window::kWidth stands in.
int HVCameraPlayView::screenWidth()
{
    if (Window *window = Window::keyWindow())
        return qMin(window->width(), window->height()) > 0 ? qMin(window->width(), window->height()) : Window::kWidth;
    return Window::kWidth;
}

void HVCameraPlayView::initView()
{
    const int w = width();
    const int h = height();
    // Children outside the bounds are clipped by the widget itself.
    m_playView = new EaglUIView(QRect(0, 0, w, h), this);
    m_playView->setAutoFillBackground(true);
    QPalette black = m_playView->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_playView->setPalette(black);

    // Kept but never shown: nothing places these two on screen.
    m_imgView = new QLabel(this);
    m_imgView->setObjectName(QStringLiteral("imgView"));
    m_imgView->setFixedSize(100, 100);
    m_imgView->hide();
    m_buttonTap = new QPushButton(this);
    m_buttonTap->setObjectName(QStringLiteral("buttonTap"));
    m_buttonTap->setGeometry(10, h - 52, 42, 42);
    m_buttonTap->setFlat(true);
    m_buttonTap->hide();
    connect(m_buttonTap, &QPushButton::clicked, this, &HVCameraPlayView::actionShow);

    m_labelTip = new QLabel(this);
    m_labelTip->setObjectName(QStringLiteral("labelTip"));
    m_labelTip->setGeometry(screenWidth() / 2 - 160, 80, 320, 30);
    m_labelTip->setAlignment(Qt::AlignCenter);
    m_labelTip->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_labelTip->setFont(Fonts::face(Fonts::Face::Condensed, 18));
    m_labelTip->setText(localized(QStringLiteral("Precise Quality Conting")));
    // At opacity 0 the label still lies over the picture, so presses must pass through it.
    m_labelTip->setAttribute(Qt::WA_TransparentForMouseEvents);
    // showTipsWithContent, hideTips and isTipShown cast the label's effect to this type without a
    // check, so it must stay installed.
    auto *opacity = new QGraphicsOpacityEffect(m_labelTip);
    opacity->setOpacity(0.0);
    m_labelTip->setGraphicsEffect(opacity);
    m_labelTip->raise();

    layoutContent();
}

void HVCameraPlayView::showTipsWithContent(const QString &text)
{
    m_labelTip->setText(text);
    static_cast<QGraphicsOpacityEffect *>(m_labelTip->graphicsEffect())->setOpacity(1.0);
    placeClearOfTip();
}

void HVCameraPlayView::hideTips()
{
    static_cast<QGraphicsOpacityEffect *>(m_labelTip->graphicsEffect())->setOpacity(0.0);
    placeClearOfTip();
}

// Asks the opacity, because isVisible() would be true for a faded-out tip as well.
bool HVCameraPlayView::isTipShown() const
{
    return static_cast<QGraphicsOpacityEffect *>(m_labelTip->graphicsEffect())->opacity() > 0.0;
}

void HVCameraPlayView::keepClearOfTip(QWidget *view, const QPoint &position)
{
    m_clearOfTip = view;
    m_clearOfTipPosition = position;
    placeClearOfTip();
}

void HVCameraPlayView::placeClearOfTip()
{
    // The QPointer is null once the view has been destroyed.
    if (!m_clearOfTip)
        return;
    QPoint at = m_clearOfTipPosition;
    const QRect tip = m_labelTip->geometry();
    if (isTipShown() && QRect(at, m_clearOfTip->size()).intersects(tip)) {
        // Centred in the picture left under the tip, as far as the area lets it.
        const int below = tip.bottom() + 1;
        // With a tip at 80 to 109, below is 110. A 100-tall view in a 281-tall area has room 71
        // and goes to y 145; in a 208-tall area room is -2, so it sits on the bottom edge at 108.
        const int room = height() - below - m_clearOfTip->height();
        at.setY(room >= 0 ? below + room / 2 : qMax(0, height() - m_clearOfTip->height()));
    }
    m_clearOfTip->move(at);
}

void HVCameraPlayView::actionShow()
{
    m_imgView->setHidden(!m_imgView->isHidden());
}

void HVCameraPlayView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void HVCameraPlayView::layoutContent()
{
    const int s = screenWidth();
    const int w = width();
    const int h = height();
    const int surfaceHeight = s * 3 / 4;
    // The 16:9 area (9S/16 - 2 tall) shows the middle of the 4:3 surface.
    const int top = h == surfaceHeight ? 0 : -(s * 3 / 32) - 1;
    // For a width of 375 the surface is 281 tall. A 208-tall area gives top -36, which hides 36
    // rows above and 37 below.
    m_playView->setGeometry(0, top, w, surfaceHeight);
    m_imgView->move((w - m_imgView->width()) / 2, (h - m_imgView->height()) / 2);
    m_buttonTap->move(10, h - 52);
    m_labelTip->raise();
    placeClearOfTip();
}
