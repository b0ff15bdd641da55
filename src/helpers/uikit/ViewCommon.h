#pragma once

#include <QImage>

class QWidget;

// Helpers every view uses: a snapshot and frame-size shortcuts.
namespace ViewCommon {
// A picture of the view and its children at its current size.
QImage convertViewToImage(QWidget *view);
int width(const QWidget *view);
int height(const QWidget *view);
void setWidth(QWidget *view, int width);
void setHight(QWidget *view, int height);
} // namespace ViewCommon
