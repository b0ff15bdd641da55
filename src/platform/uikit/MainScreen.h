#pragma once

#include <QSize>

// The phone's main screen in points (one point = one pixel here). Tests set
// other sizes to check layouts that depend on the screen height or width.
namespace MainScreen {
QSize size();
int width();
int height();
void setSize(const QSize &size);
void reset();
} // namespace MainScreen
