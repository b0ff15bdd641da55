/*
 * Runs the base controller's loading, then fits the table to the page if one was set before that.
 */
#include "PNVideoViewController.h"

PNVideoViewController::PNVideoViewController(QWidget *parent) : KDBaseViewController(parent)
{
    setObjectName(QStringLiteral("PNVideoViewController"));
}

void PNVideoViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    if (m_tableView)
        m_tableView->setGeometry(rect());
}
