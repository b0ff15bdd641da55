/*
 * Builds the form for the update's memory type, pins, image bank and block size, fills it from the
 * saved defaults and passes the entries to the update screen. Loading runs in a fixed order: build
 * with preset values, overwrite those that have a saved value, then show the pin group of the
 * selected memory type. An event filter on the text fields diverts clicks on pin fields to the
 * inherited picker. Sending opens the update screen, and prepareForSegue both saves the entries
 * and converts them to numbers for it.
 */
#include "SUOTAParamsViewController.h"

#include "BluetoothNames.h"
#include "BluetoothSegues.h"
#include "BluetoothStyle.h"
#include "DragScroller.h"
#include "ParamaterStorage.h"
#include "SUOTAViewController.h"
#include "SegmentedControl.h"
#include "UserDefaults.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <limits>

namespace {
// These codes go to the update screen; the saved default holds the segment index instead, 0 for
// I2C and 1 for SPI.
constexpr qint8 kI2CMemory = 0x12;
constexpr qint8 kSPIMemory = 0x13;

// Appends a titled row to the group and returns its text field. The row is created without a
// parent and gets one from addWidget, so the group's layout must already be installed on a widget,
// as groupLayout does.
QLineEdit *addRow(QVBoxLayout *group, const QString &title, const QString &objectName, const QString &text)
{
    auto *row = new QWidget;
    // The rows share this name on purpose: the "#row" rule in build gives them their white
    // background.
    row->setObjectName(QStringLiteral("row"));
    row->setAttribute(Qt::WA_StyledBackground, true);
    row->setFixedHeight(44);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    auto *label = new QLabel(title, row);
    label->setFixedWidth(120);
    auto *field = new QLineEdit(text, row);
    field->setObjectName(objectName);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(label);
    layout->addWidget(field, 1);
    group->addWidget(row);
    return field;
}

QVBoxLayout *groupLayout(QWidget *group)
{
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    // The one-pixel gap lets the form's grey background show between the white rows as a dividing
    // line.
    layout->setSpacing(1);
    return layout;
}
} // namespace

SUOTAParamsViewController::SUOTAParamsViewController(QWidget *parent) : GenericParamsViewController(parent)
{
    setObjectName(QStringLiteral("SUOTAParamsViewController"));
    setTitle(QStringLiteral("Parameters"));
}

// Creates the widgets with their preset values and connects them; it reads no saved settings.
// Meant to run once, from viewDidLoad, before anything touches the field pointers.
void SUOTAParamsViewController::build()
{
    setStyleSheet(BluetoothStyle::screenStyleSheet(objectName()) +
                  QStringLiteral("#row { background: white; }"
                                 "QLineEdit { border: none; background: transparent; font-size: 15px; "
                                 "color: rgb(0, 122, 255); }"
                                 "QScrollArea, #form { background: rgb(239, 239, 244); border: none; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // The form moves by finger; a desktop scroll bar would take its right edge.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DragScroller::enable(scroll);
    outer->addWidget(scroll);
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("form"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(0);

    layout->addWidget(BluetoothStyle::caption(QStringLiteral("Image"), form));
    auto *fileGroup = new QWidget(form);
    fileTextField = addRow(groupLayout(fileGroup), QStringLiteral("File"), QStringLiteral("fileTextField"), QString());
    layout->addWidget(fileGroup);

    layout->addWidget(BluetoothStyle::caption(QStringLiteral("Memory type"), form));
    memoryTypeControl = new SegmentedControl({QStringLiteral("I2C"), QStringLiteral("SPI")}, form);
    memoryTypeControl->setObjectName(QStringLiteral("memoryTypeControl"));
    memoryTypeControl->setContentsMargins(12, 0, 12, 0);
    // SPI is the preset; viewDidLoad replaces it only when a memory type has been saved.
    memoryTypeControl->setSelectedSegmentIndex(1);
    layout->addWidget(memoryTypeControl);

    layout->addWidget(BluetoothStyle::caption(QStringLiteral("Pins"), form));
    // Both pin groups are created and keep their contents; onMemoryTypeChange merely shows one and
    // hides the other, so switching back and forth loses no entry.
    i2cView = new QWidget(form);
    i2cView->setObjectName(QStringLiteral("i2cView"));
    QVBoxLayout *i2c = groupLayout(i2cView);
    // The texts passed here and in the rows below are presets, which remain as long as nothing has
    // been saved under the matching key.
    i2cAddress = addRow(i2c, QStringLiteral("I2C address"), QStringLiteral("i2cAddress"), QStringLiteral("0x50"));
    i2cSDAAddress = addRow(i2c, QStringLiteral("SDA"), QStringLiteral("i2cSDAAddress"), QStringLiteral("P0_2"));
    i2cSCLAddress = addRow(i2c, QStringLiteral("SCL"), QStringLiteral("i2cSCLAddress"), QStringLiteral("P0_3"));
    layout->addWidget(i2cView);
    spiView = new QWidget(form);
    spiView->setObjectName(QStringLiteral("spiView"));
    QVBoxLayout *spi = groupLayout(spiView);
    spiMISOAddress = addRow(spi, QStringLiteral("MISO"), QStringLiteral("spiMISOAddress"), QStringLiteral("P0_5"));
    spiMOSIAddress = addRow(spi, QStringLiteral("MOSI"), QStringLiteral("spiMOSIAddress"), QStringLiteral("P0_6"));
    spiCSAddress = addRow(spi, QStringLiteral("CS"), QStringLiteral("spiCSAddress"), QStringLiteral("P0_3"));
    spiSCKAddress = addRow(spi, QStringLiteral("SCK"), QStringLiteral("spiSCKAddress"), QStringLiteral("P0_0"));
    layout->addWidget(spiView);

    layout->addWidget(BluetoothStyle::caption(QStringLiteral("Image bank"), form));
    memoryBank =
        new SegmentedControl({QStringLiteral("Oldest"), QStringLiteral("Bank 1"), QStringLiteral("Bank 2")}, form);
    memoryBank->setObjectName(QStringLiteral("memoryBank"));
    memoryBank->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(memoryBank);

    layout->addWidget(BluetoothStyle::caption(QStringLiteral("Transfer"), form));
    auto *blockGroup = new QWidget(form);
    blockSize = addRow(groupLayout(blockGroup), QStringLiteral("Block size"), QStringLiteral("blockSize"),
                       QStringLiteral("240"));
    layout->addWidget(blockGroup);

    layout->addSpacing(24);
    auto *send = BluetoothStyle::textButton(QStringLiteral("Send to device"), QStringLiteral("sendButton"), form);
    layout->addWidget(send);
    layout->addStretch(1);
    // Called once the form has its layout, as QScrollArea requires. The scroll area takes
    // ownership, and the form becomes a descendant of this screen.
    scroll->setWidget(form);

    for (QLineEdit *pin : {i2cSDAAddress, i2cSCLAddress, spiMISOAddress, spiMOSIAddress, spiCSAddress, spiSCKAddress}) {
        // A pin is chosen from the list, never typed.
        pin->setReadOnly(true);
        // Keeps the keyboard focus away from pin fields; mouse presses still arrive and open the
        // picker through the event filter.
        pin->setFocusPolicy(Qt::NoFocus);
        pin->setCursor(Qt::PointingHandCursor);
    }
    // The search covers descendants only, so it has to come after setWidget has attached the form;
    // earlier it would find no fields and clicks would not open the picker.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->installEventFilter(this);
    connect(memoryTypeControl, &SegmentedControl::valueChanged, this, [this] { onMemoryTypeChange(); });
    connect(send, &QPushButton::clicked, this, [this] { onSend(); });
}

// Saved values are applied over the presets from build, so build has to come first.
void SUOTAParamsViewController::viewDidLoad()
{
    build();
    // Only the file name is displayed; the full URL stays in ParamaterStorage.
    fileTextField->setText(QFileInfo(ParamaterStorage::getInstance()->file_url().path()).fileName());
    UserDefaults &defaults = UserDefaults::standard();
    // The check keeps the SPI preset when nothing has been saved yet.
    if (defaults.contains(BluetoothDefaults::MemoryType))
        memoryTypeControl->setSelectedSegmentIndex(int(defaults.integerForKey(BluetoothDefaults::MemoryType)));
    memoryBank->setSelectedSegmentIndex(int(defaults.integerForKey(BluetoothDefaults::MemoryBank)));
    if (defaults.contains(BluetoothDefaults::BlockSize))
        blockSize->setText(QString::number(defaults.integerForKey(BluetoothDefaults::BlockSize)));
    // Pairs each defaults key with its field. prepareForSegue writes the same keys, so a new text
    // setting needs an entry in both places.
    const QList<QPair<QString, QLineEdit *>> texts{
        {BluetoothDefaults::I2cAddress, i2cAddress},         {BluetoothDefaults::I2cSDAAddress, i2cSDAAddress},
        {BluetoothDefaults::I2cSCLAddress, i2cSCLAddress},   {BluetoothDefaults::SpiMISOAddress, spiMISOAddress},
        {BluetoothDefaults::SpiMOSIAddress, spiMOSIAddress}, {BluetoothDefaults::SpiCSAddress, spiCSAddress},
        {BluetoothDefaults::SpiSCKAddress, spiSCKAddress}};
    for (const auto &entry : texts) {
        if (defaults.contains(entry.first))
            entry.second->setText(defaults.stringForKey(entry.first));
    }
    // Build leaves both pin groups unhidden, so one has to be hidden here to match the selected
    // segment.
    onMemoryTypeChange();
}

void SUOTAParamsViewController::onMemoryTypeChange()
{
    switch (memoryTypeControl->selectedSegmentIndex()) {
    case 0:
        i2cView->show();
        spiView->hide();
        break;
    case 1:
        spiView->show();
        i2cView->hide();
        break;
    // Any other index leaves the two groups as they are.
    default:
        break;
    }
}

// Names the fields that take a pin from the list. It must cover the fields made read-only in
// build: one left out here could be neither typed into nor picked for. The I2C address is typed
// and is therefore not among them.
bool SUOTAParamsViewController::isPinField(QLineEdit *field) const
{
    return field == i2cSDAAddress || field == i2cSCLAddress || field == spiMOSIAddress || field == spiMISOAddress ||
           field == spiCSAddress || field == spiSCKAddress;
}

// Answers whether a click may go through to the field. For a pin field it opens the picker as a
// side effect and says no.
bool SUOTAParamsViewController::textFieldShouldBeginEditing(QLineEdit *field)
{
    if (isPinField(field)) {
        selectItemFromListForTextFieldWithTitle(field, QStringLiteral("Select a GPIO"));
        return false;
    }
    return true;
}

// Swallows the mouse press when the picker took over, so the line edit does not handle it as well.
// Other events, and presses on typed fields, go on to the base class.
bool SUOTAParamsViewController::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field && event->type() == QEvent::MouseButtonPress && !textFieldShouldBeginEditing(field))
        return true;
    return GenericParamsViewController::eventFilter(watched, event);
}

// Reads the number at the start of the text and ignores the rest: "240 bytes" gives 240, " -5"
// gives -5, and "abc" or an empty text gives 0.
qint64 SUOTAParamsViewController::leadingInteger(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    // The pattern guarantees a sign and digits at most, so the conversion can fail only because
    // the number does not fit 64 bits.
    bool ok = false;
    const qint64 value = match.captured(1).toLongLong(&ok);
    if (ok)
        return value;
    // Too many digits: the largest number of that sign.
    return match.captured(1).startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min()
                                                          : std::numeric_limits<qint64>::max();
}

// Reads hexadecimal after "0x" or "0X" and decimal otherwise: "0x50" and "80" both give 80. Unlike
// leadingInteger it needs the whole text to be a number; "80 h", a negative number or one beyond
// 32 bits gives 0.
quint32 SUOTAParamsViewController::addressValue(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    quint32 value = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toUInt(&ok, 16);
    else
        value = t.toUInt(&ok, 10);
    return ok ? value : 0;
}

// Saves the entries and hands them to the update screen in one pass. Only the selected memory
// type's pins are passed and saved; the saved values of the other type remain from earlier.
void SUOTAParamsViewController::prepareForSegue(SUOTAViewController *destination)
{
    UserDefaults &defaults = UserDefaults::standard();
    const int memoryTypeIndex = memoryTypeControl->selectedSegmentIndex();
    defaults.setObjectForKey(memoryTypeIndex, BluetoothDefaults::MemoryType);
    // Turns a field's pin name into its code. The highest code is that of "P3_7", 3 * 16 + 7 = 55,
    // so the narrowing to qint8 loses nothing. A text that is no pin name leaves the code at 0.
    auto pinCode = [](QLineEdit *field) {
        quint32 code = 0;
        gpioScannerWithStringToInt(field->text(), &code);
        return qint8(code);
    };
    if (memoryTypeIndex == 1) {
        destination->setMemoryType(kSPIMemory);
        destination->setSpiMISOAddress(pinCode(spiMISOAddress));
        destination->setSpiMOSIAddress(pinCode(spiMOSIAddress));
        destination->setSpiCSAddress(pinCode(spiCSAddress));
        destination->setSpiSCKAddress(pinCode(spiSCKAddress));
        // The names are saved rather than the codes, because viewDidLoad puts them straight back
        // into the fields.
        defaults.setObjectForKey(spiMISOAddress->text(), BluetoothDefaults::SpiMISOAddress);
        defaults.setObjectForKey(spiMOSIAddress->text(), BluetoothDefaults::SpiMOSIAddress);
        defaults.setObjectForKey(spiCSAddress->text(), BluetoothDefaults::SpiCSAddress);
        defaults.setObjectForKey(spiSCKAddress->text(), BluetoothDefaults::SpiSCKAddress);
    } else if (memoryTypeIndex == 0) {
        destination->setMemoryType(kI2CMemory);
        // The address is typed text, so it goes through addressValue and not through the pin
        // table.
        destination->setI2cAddress(qint32(addressValue(i2cAddress->text())));
        destination->setI2cSDAAddress(pinCode(i2cSDAAddress));
        destination->setI2cSCLAddress(pinCode(i2cSCLAddress));
        defaults.setObjectForKey(i2cAddress->text(), BluetoothDefaults::I2cAddress);
        defaults.setObjectForKey(i2cSDAAddress->text(), BluetoothDefaults::I2cSDAAddress);
        defaults.setObjectForKey(i2cSCLAddress->text(), BluetoothDefaults::I2cSCLAddress);
    }
    const int bank = memoryBank->selectedSegmentIndex();
    // The bank is saved and passed on as the plain segment index: 0 for "Oldest", 1 and 2 for the
    // numbered banks.
    defaults.setObjectForKey(bank, BluetoothDefaults::MemoryBank);
    destination->setMemoryBank(bank);
    const qint64 typed = leadingInteger(blockSize->text());
    defaults.setObjectForKey(typed, BluetoothDefaults::BlockSize);
    // The number is saved as typed, but the update screen gets only its low 16 bits: 240 stays
    // 240, while 70000 becomes 70000 - 65536 = 4464.
    destination->setBlockSize(quint16(quint64(typed) & 0xffff));
    // Called after the last key is set, so that it covers the whole group of settings.
    defaults.synchronize();
}

void SUOTAParamsViewController::onSend()
{
    // The form is read in the callback, when the destination exists to receive the values; a
    // destination of another type gets nothing, and then nothing is saved either.
    BluetoothSegues::perform(this, BluetoothSegues::ShowUpdate, [this](ViewController *destination) {
        if (auto *update = qobject_cast<SUOTAViewController *>(destination))
            prepareForSegue(update);
    });
}
