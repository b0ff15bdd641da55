#pragma once

#include <QPixmap>
#include <QUrl>

class QAbstractButton;
class QLabel;

// Web pictures on image views and buttons, through the shared ImageLoader.
namespace ImageViewLoader {

// Shows the picture of url on a label or button at its current size; the
// placeholder shows until it arrives (and stays after a failure). A new call
// for the same view drops the previous one.
void setImage(QLabel *label, const QUrl &url, const QPixmap &placeholder = QPixmap());
void setImage(QAbstractButton *button, const QUrl &url, const QPixmap &placeholder = QPixmap());

} // namespace ImageViewLoader
