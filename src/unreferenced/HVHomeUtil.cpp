/*
 * Returns a fixed value and reads no battery at all.
 */
#include "HVHomeUtil.h"

double HVHomeUtil::batteryLevel()
{
    return -1.0;
}
