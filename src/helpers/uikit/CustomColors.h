/*
 * A fixed palette of static functions, each building its QColor on every call through
 * colorWithRedGreenBlue(), so no colour object is shared or stored.
 */
#pragma once

#include <QColor>

// The application's named colours; all opaque.
class CustomColors
{
public:
    // Components run from 0 to 255 and are scaled to 0.0 to 1.0: 197 becomes about 0.773. The
    // unsigned parameters do not clamp larger values.
    static QColor colorWithRedGreenBlue(unsigned red, unsigned green, unsigned blue);
    static QColor customGrayColor() { return colorWithRedGreenBlue(197, 197, 197); }
    static QColor customRedColor() { return colorWithRedGreenBlue(231, 76, 60); }
    static QColor customYellowColor() { return colorWithRedGreenBlue(241, 196, 15); }
    static QColor customGreenColor() { return colorWithRedGreenBlue(46, 204, 113); }
    static QColor customBlueColor() { return colorWithRedGreenBlue(52, 152, 219); }
    static QColor cellTextColor() { return colorWithRedGreenBlue(85, 85, 85); }
    static QColor cellBGColor() { return colorWithRedGreenBlue(49, 65, 83); }
    static QColor tableViewColor() { return colorWithRedGreenBlue(248, 248, 248); }
    static QColor cellSeparatorColor() { return colorWithRedGreenBlue(223, 223, 223); }
    static QColor selectAppColor() { return colorWithRedGreenBlue(47, 60, 75); }
    static QColor segmentedControlConColor() { return colorWithRedGreenBlue(88, 88, 88); }
};
