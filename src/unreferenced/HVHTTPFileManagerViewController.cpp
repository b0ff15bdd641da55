/*
 * Sets only the object name; everything else comes from the base class.
 */
#include "HVHTTPFileManagerViewController.h"

HVHTTPFileManagerViewController::HVHTTPFileManagerViewController(QWidget *parent) : KDBaseViewController(parent)
{
    setObjectName(QStringLiteral("HVHTTPFileManagerViewController"));
}
