#include "HVLeadImgView.h"

#include "LiveViewArt.h"
#include "Logging.h"
#include "NavigationController.h"
#include "Window.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {
QPointer<HVLeadImgView> &sharedGuide()
{
    static QPointer<HVLeadImgView> guide;
    return guide;
}
} // namespace

HVLeadImgView::HVLeadImgView() : QLabel(nullptr)
{
    setObjectName(QStringLiteral("leadImgView"));
    setScaledContents(true);
    if (Window *window = Window::keyWindow())
        setGeometry(window->rect());
    else
        setGeometry(0, 0, Window::kWidth, Window::kHeight);
    hide();
}

HVLeadImgView *HVLeadImgView::shareLeadImgView()
{
    // Main thread only, like every widget; the guide is re-made if its window took it along.
    QPointer<HVLeadImgView> &guide = sharedGuide();
    if (!guide)
        guide = new HVLeadImgView();
    return guide;
}

void HVLeadImgView::addLeadImageViewWithImage(const QString &imageName)
{
    if (Window *window = Window::keyWindow())
        setGeometry(window->rect());
    addLeadImageViewWithImage(imageName, LiveViewArt::image(imageName, size()));
}

void HVLeadImgView::addLeadImageViewWithImage(const QString &imageName, const QPixmap &picture)
{
    Window *window = Window::keyWindow();
    if (window)
        setGeometry(window->rect());
    // Without its picture the guide would be an invisible layer that eats the
    // first tap: it is not shown at all.
    if (picture.isNull()) {
        qCWarning(lcApp, "guide picture %s is missing: the guide is not shown", qPrintable(imageName));
        return;
    }
    m_imageName = imageName;
    setPixmap(picture);
    if (window && parentWidget() != window)
        setParent(window);
    followStack(window);
    show();
    raise();
}

void HVLeadImgView::followStack(Window *window)
{
    NavigationController *stack = window ? window->rootViewController() : nullptr;
    if (stack != m_stack) {
        if (m_stack)
            disconnect(m_stack, nullptr, this, nullptr);
        m_stack = stack;
        if (stack)
            connect(stack, &NavigationController::stackChanged, this, &HVLeadImgView::stackChanged);
    }
    m_screen = stack ? stack->topViewController() : nullptr;
    // Shown while the first screen is built, before the window has its stack:
    // the guide belongs to that screen once the stack arrives.
    if (window && !stack)
        window->installEventFilter(this);
}

bool HVLeadImgView::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = qobject_cast<Window *>(watched);
    if (window && event->type() == QEvent::ChildAdded && window->rootViewController()) {
        window->removeEventFilter(this);
        // Up, though the window itself may not show yet.
        if (!isHidden() && !m_stack)
            followStack(window);
    }
    return QLabel::eventFilter(watched, event);
}

void HVLeadImgView::stackChanged()
{
    // A screen pushed under the guide must not lose its first tap to it.
    if (isHidden() || !m_stack)
        return;
    ViewController *top = m_stack->topViewController();
    if (!m_screen)
        m_screen = top;
    else if (top != m_screen)
        hide();
}

bool HVLeadImgView::isShown() const
{
    return parentWidget() && isVisible();
}

bool HVLeadImgView::removeIfTopmost()
{
    HVLeadImgView *guide = sharedGuide();
    if (!guide || !guide->isShown())
        return false;
    QWidget *window = guide->parentWidget();
    // The topmost child is the last in the window's stacking order.
    QWidget *top = nullptr;
    for (QObject *child : window->children()) {
        if (auto *w = qobject_cast<QWidget *>(child); w && w->isVisible())
            top = w;
    }
    if (top != guide)
        return false;
    guide->hide();
    return true;
}

void HVLeadImgView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    hide();
}
