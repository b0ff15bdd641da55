#include "KDSocketServeDelegate.h"

#include "KDSocketServe.h"

KDSocketServeDelegate::~KDSocketServeDelegate()
{
    KDSocketServe::forgetDelegate(this);
}
