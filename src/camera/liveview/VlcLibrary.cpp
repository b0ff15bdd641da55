#include "VlcLibrary.h"

#include "LazyLibrary.h"
#include "Logging.h"
#include "NotificationCenter.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QVariantMap>
#include <dlfcn.h>
#include <mutex>
#include <vector>

namespace VlcLibrary {
namespace {

struct Loaded
{
    VlcFunctions table;
    bool ok = false;
};

const Loaded &loaded()
{
    static const Loaded result = [] {
        Loaded l;
        LazyLibrary library({{QStringLiteral("vlc"), ZORVIK_LIBVLC_SOVERSION}});
        l.ok = library.open();
#define ZORVIK_LIBVLC_RESOLVE(name) l.ok = l.ok && library.resolve(#name, l.table.name);
        ZORVIK_LIBVLC_FUNCTIONS(ZORVIK_LIBVLC_RESOLVE)
#undef ZORVIK_LIBVLC_RESOLVE
        if (!l.ok)
            qCWarning(lcMedia).noquote() << "libvlc cannot be loaded (tried"
                                         << QStringLiteral("libvlc.so.%1").arg(ZORVIK_LIBVLC_SOVERSION)
                                         << "on the library path):" << library.error();
        return l;
    }();
    return result;
}

void displayError(void *, const char *title, const char *text)
{
    qCWarning(lcMedia).noquote() << "libvlc reported an error:" << QString::fromUtf8(title) << "-"
                                 << QString::fromUtf8(text);
    postError(title ? QString::fromUtf8(title) : QString(), text ? QString::fromUtf8(text) : QString());
}

// Only errors are hooked: without a cancel handler libvlc treats login and
// question dialogs as unanswerable, so the input that asked fails at once.
const libvlc_dialog_cbs kDialogCallbacks = {displayError, nullptr, nullptr, nullptr, nullptr, nullptr};

// Folders libvlc loads its modules from: VLC_PLUGIN_PATH, then "vlc/plugins"
// beside the libvlc library that is loaded.
QStringList pluginFolders()
{
    QStringList folders;
    const QString env = qEnvironmentVariable("VLC_PLUGIN_PATH");
    if (!env.isEmpty())
        folders += env.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    Dl_info info{};
    const VlcFunctions *vlc = functions();
    if (vlc && dladdr(reinterpret_cast<void *>(vlc->libvlc_new), &info) && info.dli_fname) {
        const QDir libDir = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir();
        folders << libDir.filePath(QStringLiteral("vlc/plugins"));
    }
    return folders;
}

void dropLog(void *, int, const libvlc_log_t *, const char *, va_list) {}

} // namespace

const VlcFunctions *functions()
{
    const Loaded &l = loaded();
    return l.ok ? &l.table : nullptr;
}

QStringList instanceOptions()
{
    // The phone build also names its own text renderer and dialog interface
    // module; neither exists here, and the dialogs are hooked through the API.
    return {QStringLiteral("--no-color"),   QStringLiteral("--no-osd"),       QStringLiteral("--no-video-title-show"),
            QStringLiteral("--no-stats"),   QStringLiteral("--avcodec-fast"), QStringLiteral("--verbose=0"),
            QStringLiteral("--avi-index=3")};
}

libvlc_instance_t *sharedInstance()
{
    static libvlc_instance_t *instance = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        const VlcFunctions *vlc = functions();
        if (!vlc)
            return;
        const QStringList options = instanceOptions();
        std::vector<QByteArray> bytes;
        for (const QString &o : options)
            bytes.push_back(o.toUtf8());
        std::vector<const char *> argv;
        for (const QByteArray &b : bytes)
            argv.push_back(b.constData());
        instance = vlc->libvlc_new(static_cast<int>(argv.size()), argv.data());
        if (!instance)
            qCWarning(lcMedia).noquote() << "libvlc refused to start with options" << options.join(QLatin1Char(' '));
        if (instance) {
            vlc->libvlc_dialog_set_callbacks(instance, &kDialogCallbacks, nullptr);
            // libvlc prints its errors even at verbose 0 (a failed hardware decoder
            // it then replaces, a missing sound server); stream failures reach
            // the user through the error notification instead.
            vlc->libvlc_log_set(instance, &dropLog, nullptr);
        }
    });
    return instance;
}

bool hasRtspClient()
{
    static const bool found = [] {
        for (const QString &folder : pluginFolders()) {
            QDirIterator it(folder, {QStringLiteral("liblive555_plugin.so*")}, QDir::Files,
                            QDirIterator::Subdirectories);
            if (it.hasNext())
                return true;
        }
        return false;
    }();
    return found;
}

void postError(const QString &title, const QString &message)
{
    QVariantMap info;
    if (!title.isEmpty())
        info.insert(QStringLiteral("title"), title);
    if (!message.isEmpty())
        info.insert(QStringLiteral("message"), message);
    NotificationCenter::defaultCenter().postNotificationName(errorNotificationName(), info);
}

} // namespace VlcLibrary
