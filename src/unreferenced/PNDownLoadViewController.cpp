/*
 * Gives the page a yellow background by style sheet; the class-name selector keeps the rule off
 * children of other classes.
 */
#include "PNDownLoadViewController.h"

PNDownLoadViewController::PNDownLoadViewController(QWidget *parent) : KDBaseViewController(parent)
{
    setObjectName(QStringLiteral("PNDownLoadViewController"));
}

void PNDownLoadViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    setStyleSheet(QStringLiteral("PNDownLoadViewController { background: yellow; }"));
}
