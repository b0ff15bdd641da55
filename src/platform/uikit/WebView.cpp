#include "WebView.h"

#include "Localization.h"
#include "PluginModules.h"

#include <QCoreApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <cstdio>
#include <unistd.h>

#ifndef ZORVIK_WEBVIEW_MODULE
#define ZORVIK_WEBVIEW_MODULE "libzorvik_webengine.so"
#endif

// QtGui's own: the OpenGL context the others share with. Qt WebEngine draws
// through it and makes it before the application object when it is linked in;
// loaded later it expects to find it.
QOpenGLContext *qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {
QOpenGLContext *ownShareContext = nullptr;

void dropShareContext()
{
    if (qt_gl_global_share_context() == ownShareContext)
        qt_gl_set_global_share_context(nullptr);
    delete ownShareContext;
    ownShareContext = nullptr;
}

// Qt makes it with the application object when the program prepared for
// pages before (prepareBeforeApplication); a program that did not gets one
// here, late, and Qt says it should have come first.
void makeShareContext()
{
    if (qt_gl_global_share_context())
        return;
    ownShareContext = new QOpenGLContext;
    ownShareContext->setFormat(QSurfaceFormat::defaultFormat());
    // Without OpenGL the engine draws in software; it only needs the context to be there.
    ownShareContext->create();
    qt_gl_set_global_share_context(ownShareContext);
    // It only tells the engine and Qt Quick that this context is there to share with.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qAddPostRoutine(dropShareContext);
}
// Chromium will not start its pages as root with its sandbox on; started so
// by hand, the program turns the sandbox off itself and says so, once.
void allowRunningAsRoot()
{
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.split(' ').contains("--no-sandbox"))
        return;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.isEmpty() ? QByteArray("--no-sandbox") : flags + " --no-sandbox");
    std::fputs("zorvik: running as root, so web pages run without Chromium's sandbox (--no-sandbox)\n", stderr);
}

// What the engine needs before its module loads.
void prepareEngine()
{
    allowRunningAsRoot();
    makeShareContext();
}
} // namespace

void WebView::prepareBeforeApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QStringList WebView::moduleFolders()
{
    return PluginModules::folders();
}

QString WebView::moduleFileName()
{
    return QString::fromUtf8(ZORVIK_WEBVIEW_MODULE);
}

WebView::Factory WebView::loadFactory(const QStringList &folders)
{
    return reinterpret_cast<Factory>(PluginModules::load(
        folders, {moduleFileName(), kVersionSymbol, kInterfaceVersion, kFactorySymbol}, prepareEngine));
}

std::unique_ptr<WebView> WebView::create(QWidget *parent, Handlers handlers)
{
    const Factory factory = loadFactory(moduleFolders());
    if (!factory)
        return nullptr;
    return std::unique_ptr<WebView>(factory(parent, handlers));
}

QLabel *WebView::unavailableLabel(QWidget *parent)
{
    auto *label = new QLabel(localized("web_page_unavailable"), parent);
    label->setObjectName(QStringLiteral("webPageUnavailable"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(24);
    QFont font = label->font();
    font.setPixelSize(17);
    label->setFont(font);
    // White where the page would be, whatever the screen behind.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0x55, 0x55, 0x55));
    label->setPalette(palette);
    return label;
}
