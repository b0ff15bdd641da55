#include "HVAppDelegate.h"
#include "WebView.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication::setApplicationName(QStringLiteral("Zorvik"));
    QApplication::setOrganizationName(QStringLiteral("Zorvik"));
    // What the first picture reads from disk is read while Qt starts.
    HVAppDelegate::readAheadForLaunch();
    // Before the application object, or the first web page makes the window anew.
    WebView::prepareBeforeApplication();
    QApplication app(argc, argv);
    return HVAppDelegate::applicationMain(app);
}
