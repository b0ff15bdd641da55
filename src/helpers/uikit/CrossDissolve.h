#pragma once

#include <QPixmap>

class QLabel;

// A picture coming into a label: a cross-dissolve from what the label shows
// to the new picture (to an empty label for a null picture). A new dissolve
// into the same label, or stop(), ends the running one where it stands.
namespace CrossDissolve {
void run(QLabel *view, const QPixmap &picture, int ms);
void stop(QLabel *view);
bool isRunning(QLabel *view);
} // namespace CrossDissolve
