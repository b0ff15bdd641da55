/*
 * Joins the three characters around the dots and reads them by hand as a signed decimal number.
 */
#include "BecomeNumber.h"

int becomeNumber(const QString &text)
{
    if (text.size() != 5 || text.at(1) != QLatin1Char('.') || text.at(3) != QLatin1Char('.'))
        return -1;
    const QString joined = QString(text.at(0)) + text.at(2) + text.at(4);
    int sign = 1;
    qsizetype i = 0;
    // A sign is accepted only in front: "-.1.2" joins to "-12" and gives -12.
    if (joined.at(0) == QLatin1Char('-') || joined.at(0) == QLatin1Char('+')) {
        sign = joined.at(0) == QLatin1Char('-') ? -1 : 1;
        i = 1;
    }
    int value = 0;
    // "1.a.3" stops at the letter and gives 1.
    for (; i < joined.size() && joined.at(i) >= QLatin1Char('0') && joined.at(i) <= QLatin1Char('9'); ++i)
        value = value * 10 + (joined.at(i).unicode() - '0');
    return sign * value;
}
