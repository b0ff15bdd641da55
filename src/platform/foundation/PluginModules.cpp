/*
 * Finds a module file in an ordered list of folders, checks its version and hands back its factory
 * function. load() walks the list until one candidate passes, logging a refused file and moving on
 * to the next folder. Factories that were accepted are kept by absolute path in a static table
 * that has no lock, so calls must stay on one thread.
 */
#include "PluginModules.h"

#include "Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

#ifndef ZORVIK_INSTALLED_MODULE_DIR
#error "ZORVIK_INSTALLED_MODULE_DIR: the folder the install puts the modules in"
#endif

namespace PluginModules {

QStringList folders()
{
    const QString chosen = qEnvironmentVariable("ZORVIK_PLUGIN_DIR");
    if (!chosen.isEmpty())
        return {chosen};
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(QStringLiteral("plugins")), QStringLiteral(ZORVIK_INSTALLED_MODULE_DIR)};
}

QFunctionPointer load(const QStringList &folders, const Entry &entry, const std::function<void()> &beforeLoad)
{
    using VersionFunction = int (*)();
    // A module that loaded once is not loaded (nor complained about) again.
    static QHash<QString, QFunctionPointer> loaded;
    for (const QString &folder : folders) {
        const QString path = QDir(folder).absoluteFilePath(entry.fileName);
        // Looked up folder by folder, so the order still counts: with a module loaded from the
        // second folder, a file that later appears in the first one is tried before the known
        // factory is returned.
        if (const auto known = loaded.constFind(path); known != loaded.constEnd())
            return known.value();
        if (!QFileInfo::exists(path))
            continue;
        // Runs per candidate, so twice when the first folder's file is refused and the second
        // folder has one as well.
        if (beforeLoad)
            beforeLoad();
        QLibrary library(path);
        if (!library.load()) {
            qCWarning(lcModules, "%s does not load: %s", qUtf8Printable(path), qUtf8Printable(library.errorString()));
            continue;
        }
        const auto version = reinterpret_cast<VersionFunction>(library.resolve(entry.versionSymbol));
        const QFunctionPointer factory = library.resolve(entry.factorySymbol);
        // The null tests come first because version() is called through the resolved pointer.
        if (!version || !factory || version() != entry.version) {
            qCWarning(lcModules, "%s does not fit this program", qUtf8Printable(path));
            library.unload();
            continue;
        }
        qCDebug(lcModules, "loaded %s", qUtf8Printable(path));
        // QLibrary's destructor does not unload, so the stored pointer stays valid after the local
        // object is gone.
        loaded.insert(path, factory);
        return factory;
    }
    qCWarning(lcModules, "module %s not loaded; folders tried: %s", qUtf8Printable(entry.fileName),
              qUtf8Printable(folders.join(QStringLiteral(", "))));
    return nullptr;
}

} // namespace PluginModules
