/*
 * Holds one table of pins, built on first use, from which both the picker's names and the
 * name-to-code lookup are derived, so the two cannot drift apart. The picker writes the chosen
 * name into a text field, and the lookup later turns that text into a code.
 */
#include "GenericParamsViewController.h"

#include "BluetoothNames.h"
#include "BluetoothSegues.h"
#include "NotificationCenter.h"
#include "StringPickerSheet.h"

#include <QLineEdit>

namespace {
struct Pin
{
    QString name;
    quint32 code;
};

const QList<Pin> &pins()
{
    static const QList<Pin> table = [] {
        QList<Pin> out;
        // Pins per port, 30 in total; the index is the port number.
        const int portSizes[] = {8, 4, 10, 8};
        for (int port = 0; port < 4; ++port) {
            // The port goes above the low four bits, which hold the pin (at most 9): port 2, pin 9
            // becomes "P2_9" with code 2 * 16 + 9 = 41, or 0x29.
            for (int pin = 0; pin < portSizes[port]; ++pin)
                out.push_back({QStringLiteral("P%1_%2").arg(port).arg(pin), quint32(port << 4 | pin)});
        }
        return out;
    }();
    return table;
}
} // namespace

GenericParamsViewController::GenericParamsViewController(QWidget *parent) : ViewController(parent)
{
    NotificationCenter::defaultCenter().addObserver(this, BluetoothNotification::DisconnectedFromDevice,
                                                    [this](const Notification &n) { didDisconnectFromDevice(n); });
}

const QStringList &GenericParamsViewController::pinNames()
{
    static const QStringList names = [] {
        QStringList out;
        for (const Pin &pin : pins())
            out.push_back(pin.name);
        return out;
    }();
    return names;
}

// The match is exact and case-sensitive, so "p0_2" is not found. A null value pointer just tests
// the name.
bool GenericParamsViewController::gpioScannerWithStringToInt(const QString &text, quint32 *value)
{
    for (const Pin &pin : pins()) {
        if (pin.name == text) {
            if (value)
                *value = pin.code;
            return true;
        }
    }
    return false;
}

StringPickerSheet *GenericParamsViewController::selectItemFromListForTextFieldWithTitle(QLineEdit *field,
                                                                                        const QString &title)
{
    // One picker at a time: while a sheet exists it is returned unchanged, even when another field
    // asks. The guarded pointer becomes null once the sheet is destroyed.
    if (m_picker)
        return m_picker;
    // lastIndexOf gives -1 for text that is no pin name, which qMax turns into the first entry;
    // "P1_0" starts at index 8.
    const int initial = qMax(0, int(pinNames().lastIndexOf(field->text())));
    // The field may be destroyed while the sheet is open; the guarded pointer then makes the
    // callback do nothing.
    QPointer<QLineEdit> target(field);
    m_picker = StringPickerSheet::showPicker(title, pinNames(), initial, field, [target](int, const QString &value) {
        if (target)
            target->setText(value);
    });
    return m_picker;
}

void GenericParamsViewController::didDisconnectFromDevice(const Notification &)
{
    BluetoothSegues::popToRoot(this);
}
