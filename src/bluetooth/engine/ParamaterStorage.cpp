#include "ParamaterStorage.h"

#include "SUOTAServiceManager.h"

#include <QCoreApplication>

ParamaterStorage *ParamaterStorage::getInstance()
{
    static ParamaterStorage storage;
    static const bool cleanedAtExit = [] {
        // The manager owns a timer: let it go while the application still exists.
        qAddPostRoutine([] { ParamaterStorage::getInstance()->reset(); });
        return true;
    }();
    Q_UNUSED(cleanedAtExit);
    return &storage;
}

void ParamaterStorage::reset()
{
    m_device = nullptr;
    m_manager.reset();
    m_fileUrl = QUrl();
}
