/*
 * Keeps the screen size in two process-wide atomics that start from Window's constants, so that
 * setSize() can replace it and reset() can put it back.
 */
#include "MainScreen.h"

#include "Window.h"

#include <atomic>

namespace {
std::atomic<int> g_width{Window::kWidth};
std::atomic<int> g_height{Window::kHeight};
} // namespace

namespace MainScreen {

QSize size()
{
    return QSize(g_width.load(), g_height.load());
}

int width()
{
    return g_width.load();
}

int height()
{
    return g_height.load();
}

void setSize(const QSize &size)
{
    g_width.store(size.width());
    g_height.store(size.height());
}

void reset()
{
    setSize(QSize(Window::kWidth, Window::kHeight));
}

} // namespace MainScreen
