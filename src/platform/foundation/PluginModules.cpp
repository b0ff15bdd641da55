#include "PluginModules.h"

#include "Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

namespace PluginModules {

QStringList folders()
{
    const QString chosen = qEnvironmentVariable("ZORVIK_PLUGIN_DIR");
    if (!chosen.isEmpty())
        return {chosen};
    // Only beside the program: a path compiled in (the build folder's) would
    // load whatever another user may have put there.
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(QStringLiteral("plugins")),
            QDir::cleanPath(program.filePath(QStringLiteral("../lib/zorvik/plugins")))};
}

QFunctionPointer load(const QStringList &folders, const Entry &entry, const std::function<void()> &beforeLoad)
{
    using VersionFunction = int (*)();
    // A module that loaded once is not loaded (nor complained about) again.
    static QHash<QString, QFunctionPointer> loaded;
    for (const QString &folder : folders) {
        const QString path = QDir(folder).absoluteFilePath(entry.fileName);
        if (const auto known = loaded.constFind(path); known != loaded.constEnd())
            return known.value();
        if (!QFileInfo::exists(path))
            continue;
        if (beforeLoad)
            beforeLoad();
        QLibrary library(path);
        if (!library.load()) {
            qCWarning(lcModules) << entry.fileName << "unavailable:" << library.errorString();
            continue;
        }
        const auto version = reinterpret_cast<VersionFunction>(library.resolve(entry.versionSymbol));
        const QFunctionPointer factory = library.resolve(entry.factorySymbol);
        if (!version || !factory || version() != entry.version) {
            qCWarning(lcModules) << entry.fileName << "unavailable:" << path << "does not fit this program";
            library.unload();
            continue;
        }
        loaded.insert(path, factory);
        return factory;
    }
    return nullptr;
}

} // namespace PluginModules
