#include "Background.h"

#include <QCoreApplication>
#include <QThreadPool>

void Background::run(std::function<void()> job)
{
    static const bool waitsAtExit = [] {
        // A job still running while the application object goes would read
        // image plugins that are being unloaded.
        qAddPostRoutine([] { QThreadPool::globalInstance()->waitForDone(); });
        return true;
    }();
    Q_UNUSED(waitsAtExit);
    QThreadPool::globalInstance()->start(std::move(job));
}
