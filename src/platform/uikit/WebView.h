#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QLabel;
class QWidget;

// A web page in a widget. The engine behind it lives in a module of its own
// that is loaded when the first page is made, so the application starts
// without it; without the module (or its engine) no page can be made and the
// caller shows unavailableLabel() in its place.
//
// The module implements this class: it stays free of Qt's meta-object system
// and of out-of-line members, so the module needs nothing from the program.
class WebView
{
public:
    // What a page reports; every member may be left empty.
    struct Handlers
    {
        std::function<void()> loadStarted;
        // A load that ended, or that another load replaced.
        std::function<void()> loadFinished;
        std::function<void(const QString &error)> loadFailed;
        // Asked before every navigation, redirects included; false stops it.
        std::function<bool(const QUrl &url)> acceptNavigation;
    };

    // The module's entry points (extern "C"): its build of this interface,
    // and the page maker.
    static constexpr int kInterfaceVersion = 1;
    using VersionFunction = int (*)();
    using Factory = WebView *(*)(QWidget *parent, const Handlers &handlers);
    static constexpr const char *kVersionSymbol = "zorvikWebViewInterfaceVersion";
    static constexpr const char *kFactorySymbol = "zorvikCreateWebView";

    virtual ~WebView() = default;

    // The widget showing the page, a child of the parent given at creation.
    // It goes with this object.
    virtual QWidget *widget() const = 0;
    virtual void load(const QUrl &url) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual bool canGoBack() const = 0;
    virtual void back() = 0;

    // What the engine needs before the application object exists: Qt then
    // makes the OpenGL context that pages share (set later, it comes too late
    // for the engine and Qt Quick). main() calls it first thing.
    static void prepareBeforeApplication();

    // A page under parent with its own off-the-record profile (its cookies
    // and storage end with it); nullptr when the engine cannot be loaded.
    // Main thread only, like the widgets.
    static std::unique_ptr<WebView> create(QWidget *parent, Handlers handlers = {});

    // The folders the module is looked for in: ZORVIK_PLUGIN_DIR alone when
    // set, else "plugins" beside the program, then the build's plugin folder.
    static QStringList moduleFolders();
    // The module's file name.
    static QString moduleFileName();
    // The page maker of the first folder whose module loads and fits this
    // interface; nullptr when none does. A loaded module stays loaded.
    static Factory loadFactory(const QStringList &folders);

    // The message shown in place of a page that cannot be made.
    static QLabel *unavailableLabel(QWidget *parent);
};
