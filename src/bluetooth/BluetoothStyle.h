#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

// The look the Bluetooth tool's screens share: plain grouped tables on a
// light background, blue text buttons.
namespace BluetoothStyle {
// The screen's background and default text.
QString screenStyleSheet(const QString &objectName);
// A one-section table with rows of 44 points, no headers and no grid.
QTableWidget *table(const QString &objectName, int columns, QWidget *parent);
QPushButton *textButton(const QString &text, const QString &objectName, QWidget *parent);
// A grey caption over a group of rows.
QLabel *caption(const QString &text, QWidget *parent);
} // namespace BluetoothStyle
