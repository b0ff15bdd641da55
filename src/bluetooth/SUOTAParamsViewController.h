#pragma once

#include "GenericParamsViewController.h"

class QLineEdit;
class SegmentedControl;
class SUOTAViewController;

// Where the device keeps the image: an I2C or SPI memory, the pins that drive
// it, the image bank, and the bytes per block. Shows the chosen file, starts
// from the entries of the last update, and stores the entries only when the
// user goes on to the update.
class SUOTAParamsViewController : public GenericParamsViewController
{
    Q_OBJECT
public:
    explicit SUOTAParamsViewController(QWidget *parent = nullptr);

    void viewDidLoad() override;

    void onMemoryTypeChange();
    // False for the pin fields (they open the picker, never the keyboard).
    bool textFieldShouldBeginEditing(QLineEdit *field);
    // Hands the entries to the update screen and stores them.
    void prepareForSegue(SUOTAViewController *destination);
    void onSend();

    // The integer a typed number starts with (white space and a sign allowed), 0 when none.
    static qint64 leadingInteger(const QString &text);
    // "0x50" as hexadecimal, else decimal; 0 when it is no number.
    static quint32 addressValue(const QString &text);

    QLineEdit *fileTextField = nullptr;
    SegmentedControl *memoryTypeControl = nullptr;
    QWidget *i2cView = nullptr;
    QLineEdit *i2cAddress = nullptr;
    QLineEdit *i2cSDAAddress = nullptr;
    QLineEdit *i2cSCLAddress = nullptr;
    QWidget *spiView = nullptr;
    QLineEdit *spiMISOAddress = nullptr;
    QLineEdit *spiMOSIAddress = nullptr;
    QLineEdit *spiCSAddress = nullptr;
    QLineEdit *spiSCKAddress = nullptr;
    SegmentedControl *memoryBank = nullptr;
    QLineEdit *blockSize = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    bool isPinField(QLineEdit *field) const;
};
