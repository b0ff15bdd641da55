/*
 * A screen widget that loads its content once, on request, owns its right bar item and signals
 * title and item changes; back presses go to the navigation controller, if there is one.
 */
#include "ViewController.h"

#include "NavigationController.h"

ViewController::ViewController(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
}

ViewController::~ViewController()
{
    // The bar may be holding the item while this screen goes.
    delete m_rightBarItem.data();
}

void ViewController::setRightBarItem(QWidget *item)
{
    if (m_rightBarItem == item)
        return;
    // Deleted later, as the old item may still be handling the event that led here.
    if (m_rightBarItem)
        m_rightBarItem->deleteLater();
    m_rightBarItem = item;
    if (item) {
        item->setParent(this);
        item->hide();
    }
    Q_EMIT rightBarItemChanged();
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
    // Set first, so a nested call from viewDidLoad() returns at once.
    m_loaded = true;
    viewDidLoad();
}

void ViewController::navigationBackPressed()
{
    if (m_navigationController)
        m_navigationController->popViewControllerAnimated(true);
}
