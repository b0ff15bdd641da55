// The benchmarks run from the build's benchmarks folder: the modules the
// application loads on first use (web pages, movies, …) are in the build's
// plugins folder, which the program itself does not know.
#include <QByteArray>
#include <QtGlobal>

namespace {
const bool kPluginFolderSet = [] {
    if (qEnvironmentVariableIsEmpty("ZORVIK_PLUGIN_DIR"))
        qputenv("ZORVIK_PLUGIN_DIR", QByteArray(ZORVIK_BENCH_PLUGIN_DIR));
    return true;
}();
} // namespace
