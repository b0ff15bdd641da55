#pragma once

#include "StringPickerSheet.h"
#include "ViewController.h"

#include <QPointer>
#include <QStringList>

class QLineEdit;
struct Notification;

// The base of the parameter screen: the table of the chip's 30 pin names
// ("P0_0" ... "P3_7") with their codes (port in the high digit, pin in the
// low), the pin picker, and the way back to the device list when the device
// disconnects.
class GenericParamsViewController : public ViewController
{
    Q_OBJECT
public:
    explicit GenericParamsViewController(QWidget *parent = nullptr);

    static const QStringList &pinNames();
    // Stores the pin's code in value when text is one of the pin names;
    // otherwise leaves value as it is and returns false.
    static bool gpioScannerWithStringToInt(const QString &text, quint32 *value);

    // Shows the pin picker for the field, starting on the field's pin.
    StringPickerSheet *selectItemFromListForTextFieldWithTitle(QLineEdit *field, const QString &title);
    void didDisconnectFromDevice(const Notification &notification);

    StringPickerSheet *picker() const { return m_picker; }

private:
    QPointer<StringPickerSheet> m_picker;
};
