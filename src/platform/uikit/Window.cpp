#include "Window.h"

#include "NavigationController.h"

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
    current() = this;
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
