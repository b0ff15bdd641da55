#include "FirstPaintProbe.h"
#include "HVAppDelegate.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvik"));
    QApplication::setOrganizationName(QStringLiteral("Zorvik"));
    FirstPaintProbe::installIfAsked(app);
    return HVAppDelegate::applicationMain(app);
}
