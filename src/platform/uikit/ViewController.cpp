/*
 * Holds a screen's title, its load-once flag and the widgets it lends to the navigation bar.
 * Setters signal after the new state is in place, so a listener can read it back.
 */
#include "ViewController.h"

#include "NavigationController.h"

ViewController::ViewController(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
}

ViewController::~ViewController()
{
    // The bar may be holding them: they go with their screen.
    delete m_titleView.data();
    // One widget may fill two slots: the first delete clears the other QPointer too, and deleting
    // null does nothing.
    delete m_rightItem.data();
    delete m_leftItem.data();
}

void ViewController::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged(title);
}

void ViewController::loadViewIfNeeded()
{
    if (m_loaded)
        return;
    // Set before the hook, so a nested call from within viewDidLoad returns instead of loading
    // twice.
    m_loaded = true;
    viewDidLoad();
}

void ViewController::navigationBackPressed()
{
    if (m_navigationController)
        m_navigationController->popViewControllerAnimated(true);
}

namespace {
// An item waits, hidden, on its screen until the bar borrows it.
void adoptItem(ViewController *screen, QWidget *item)
{
    if (!item)
        return;
    item->hide();
    item->setParent(screen);
}
} // namespace

void ViewController::setNavigationTitleView(QWidget *view)
{
    if (m_titleView == view)
        return;
    // The old view returns to the screen hidden and isn't deleted, unless another slot still shows
    // it. Passing null just empties the slot.
    if (m_titleView && m_titleView != m_rightItem && m_titleView != m_leftItem)
        adoptItem(this, m_titleView);
    m_titleView = view;
    adoptItem(this, view);
    Q_EMIT navigationItemsChanged();
}

void ViewController::setRightBarButtonItem(QWidget *item)
{
    if (m_rightItem == item)
        return;
    if (m_rightItem && m_rightItem != m_titleView && m_rightItem != m_leftItem)
        adoptItem(this, m_rightItem);
    m_rightItem = item;
    adoptItem(this, item);
    Q_EMIT navigationItemsChanged();
}

void ViewController::setLeftBarButtonItem(QWidget *item)
{
    if (m_leftItem == item)
        return;
    if (m_leftItem && m_leftItem != m_titleView && m_leftItem != m_rightItem)
        adoptItem(this, m_leftItem);
    m_leftItem = item;
    adoptItem(this, item);
    Q_EMIT navigationItemsChanged();
}
