/*
 * Expires a dying delegate's weak handles, then has KDSocketServe forget it.
 */
#include "KDSocketServeDelegate.h"

#include "KDSocketServe.h"

KDSocketServeDelegate::~KDSocketServeDelegate()
{
    m_self.reset();
    KDSocketServe::forgetDelegate(this);
}
