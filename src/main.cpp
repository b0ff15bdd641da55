#include "HVAppDelegate.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication::setApplicationName(QStringLiteral("Zorvik"));
    QApplication::setOrganizationName(QStringLiteral("Zorvik"));
    // What the first picture reads from disk is read while Qt starts.
    HVAppDelegate::readAheadForLaunch();
    QApplication app(argc, argv);
    return HVAppDelegate::applicationMain(app);
}
