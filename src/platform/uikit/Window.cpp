#include "Window.h"

#include "NavigationController.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace {
QPointer<Window> &current()
{
    static QPointer<Window> window;
    return window;
}
} // namespace

Window::Window(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("window"));
    setWindowTitle(QStringLiteral("Zorvik"));
    resize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The phone's screen keeps its size whatever a screen on it would like
    // (a long title, say): the screens fit the window, not the other way round.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    composeThroughOpenGL();
    current() = this;
}

void Window::composeThroughOpenGL()
{
    // A web page draws through OpenGL, and a window that has to take OpenGL
    // on when the first page opens is made anew: a new native window, black
    // for a frame. Where OpenGL works here (Qt made the context the pages
    // share), the window composes through it from the start: a window is
    // made so when it holds an OpenGL child, even a hidden one.
    const QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid())
        return;
    // Only the desktop's window systems compose a widget window through
    // OpenGL; the headless platforms (offscreen, minimal) have no such window
    // to keep and cannot, even where they reach an OpenGL driver.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return;
    auto *child = new QOpenGLWidget(this);
    child->setObjectName(QStringLiteral("openGLComposition"));
    child->setAttribute(Qt::WA_DontShowOnScreen);
    child->resize(0, 0);
    child->hide();
}

Window *Window::keyWindow()
{
    return current().data();
}

void Window::setRootViewController(NavigationController *root)
{
    if (m_root == root)
        return;
    if (m_root)
        m_root->deleteLater();
    m_root = root;
    if (root) {
        root->setParent(this);
        layout()->addWidget(root);
        // The screens are the window's bottom layer: a view already laid over
        // the window (a first-use picture the root screen showed while it was
        // being built) stays above them.
        root->lower();
        root->show();
    }
}

void Window::setLandscape(bool landscape)
{
    const bool isLandscape = width() > height();
    if (landscape != isLandscape)
        resize(height(), width());
}
