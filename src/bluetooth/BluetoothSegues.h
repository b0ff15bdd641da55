#pragma once

#include <QString>
#include <functional>

class NavigationController;
class QWidget;
class ViewController;

// The Bluetooth tool's screens and the ways between them, in one place:
// "bluetoothStart" (the device list, the tool's entry), "showConnected" (the
// device screen), "showFiles" (the image chooser), "showParameters" and
// "showUpdate". No screen of the application opens the tool.
namespace BluetoothSegues {
inline const QString Start = QStringLiteral("bluetoothStart");
inline const QString ShowConnected = QStringLiteral("showConnected");
inline const QString ShowFiles = QStringLiteral("showFiles");
inline const QString ShowParameters = QStringLiteral("showParameters");
inline const QString ShowUpdate = QStringLiteral("showUpdate");

// A new screen for the identifier, or nullptr.
ViewController *instantiate(const QString &identifier);
// Makes the destination, lets prepare fill it (before its view loads) and
// pushes it on the source's stack. Returns the destination.
ViewController *perform(ViewController *source, const QString &identifier,
                        const std::function<void(ViewController *destination)> &prepare = {});
// The stack a view is shown in (also for a screen embedded in another).
NavigationController *navigationFor(QWidget *view);
void popToRoot(QWidget *view);
} // namespace BluetoothSegues
