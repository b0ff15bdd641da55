#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>
#include <functional>

// Modules of ours that the program loads when a feature first needs them
// (web pages, movie playback), so that it starts without the libraries
// behind them. Each module exports two C functions: its build of the
// interface's version, and a factory.
namespace PluginModules {

// Where modules are looked for: $ZORVIK_PLUGIN_DIR alone when set (the
// tests'), else "plugins" beside the program (the build folder's layout),
// then the folder the install puts them in (<libdir>/zorvik/plugins of the
// install prefix, compiled in). Never a folder found by going up from the
// program: a program copied elsewhere would load whatever lies there.
QStringList folders();

struct Entry
{
    QString fileName;
    const char *versionSymbol;
    int version;
    const char *factorySymbol;
};

// The factory of the first module named entry.fileName in folders that loads
// and reports entry.version; nullptr when none does (each refusal is logged,
// and a module found nowhere is logged with the folders tried). beforeLoad
// runs once a module file is found, before it is loaded. A loaded module
// stays loaded and is not loaded again. Main thread.
QFunctionPointer load(const QStringList &folders, const Entry &entry, const std::function<void()> &beforeLoad = {});

} // namespace PluginModules
