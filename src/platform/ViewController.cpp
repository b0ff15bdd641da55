#include "ViewController.h"

#include "NavigationController.h"

ViewController::ViewController(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
}

ViewController::~ViewController() = default;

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
    m_loaded = true;
    viewDidLoad();
}

void ViewController::navigationBackPressed()
{
    if (m_navigationController)
        m_navigationController->popViewControllerAnimated(true);
}
