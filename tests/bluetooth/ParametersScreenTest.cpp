/*
 * Drives the parameter entry screen with taps and key strokes, and checks the parsing behind its
 * fields. What is entered stays in the screen until the send button opens the update screen; at
 * that point it goes two ways, as numbers into the SUOTAProcedure parameters and, close to the
 * form entered, into the user defaults. A later opening fills its fields from those defaults. The
 * tests therefore depend on the defaults holding none of these entries at the start.
 */
#include "BluetoothNames.h"
#include "GenericParamsViewController.h"
#include "SUOTAParamsViewController.h"
#include "SUOTAViewController.h"
#include "ScreenTestSupport.h"
#include "SegmentedControl.h"
#include "UserDefaults.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
class ParametersScreenTest : public BluetoothTest
{
};

// Performs the segue from the first controller of the stack, so the tests go back there before
// they open the screen again.
SUOTAParamsViewController *openParameters(Stack &stack)
{
    BluetoothSegues::perform(stack.nav->viewControllers().first(), BluetoothSegues::ShowParameters);
    return stack.top<SUOTAParamsViewController>();
}

void typeInto(QLineEdit *field, const QString &text)
{
    tap(field);
    // Selecting everything makes the typed text replace what the field holds; without it, 0x48
    // would be added to the address already there.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}
} // namespace

TEST_F(ParametersScreenTest, PinNamesAndTypedNumbers)
{
    // 8 pins on port 0, 4 on port 1, 10 on port 2 and 8 on port 3. The list runs in that order,
    // which puts P2_4 at 8 + 4 + 4 = 16, the row picked in the next test.
    EXPECT_EQ(GenericParamsViewController::pinNames().size(), 30);
    struct Pin
    {
        const char *name;
        quint32 code;
    };
    // The port goes into the high half byte and the pin into the low one: P2_9 gives 0x29.
    for (const Pin &pin : {Pin{"P0_0", 0x00}, Pin{"P0_7", 0x07}, Pin{"P1_0", 0x10}, Pin{"P1_3", 0x13},
                           Pin{"P2_4", 0x24}, Pin{"P2_9", 0x29}, Pin{"P3_0", 0x30}, Pin{"P3_7", 0x37}}) {
        quint32 code = 0xff;
        EXPECT_TRUE(GenericParamsViewController::gpioScannerWithStringToInt(pin.name, &code)) << pin.name;
        EXPECT_EQ(code, pin.code) << pin.name;
    }
    // Names outside the list fail, a pin number too high as much as lower case or a trailing
    // space. The code starts at 0xff, which is no pin, to show that a failure leaves it untouched.
    for (const char *text : {"P1_4", "P2_10", "p0_1", "", "P0_0 "}) {
        quint32 code = 0xff;
        EXPECT_FALSE(GenericParamsViewController::gpioScannerWithStringToInt(text, &code)) << text;
        EXPECT_EQ(code, 0xffu) << text;
    }
    struct Number
    {
        const char *text;
        qint64 value;
    };
    // Leading blanks and a sign are accepted, then reading stops at the first character that is no
    // digit, so "  -12abc" is -12; without digits the result is 0. 70000 comes through whole, as
    // the cut to 16 bits happens later.
    for (const Number &n : {Number{"240", 240}, Number{"  -12abc", -12}, Number{"+7", 7}, Number{"abc", 0},
                            Number{"", 0}, Number{"70000", 70000}, Number{"1 2", 1}}) {
        EXPECT_EQ(SUOTAParamsViewController::leadingInteger(n.text), n.value) << n.text;
    }
    // The 0x prefix selects hex, so "0x50" and "80" are the same number; a pin name is no number
    // and gives 0.
    EXPECT_EQ(SUOTAParamsViewController::addressValue("0x50"), 0x50u);
    EXPECT_EQ(SUOTAParamsViewController::addressValue("80"), 80u);
    EXPECT_EQ(SUOTAParamsViewController::addressValue("P0_5"), 0u);
}

TEST_F(ParametersScreenTest, EntriesAreStoredOnlyWhenTheUpdateOpens)
{
    // The blank in the name shows that the field gets the plain file name and not the URL form
    // with %20.
    const QString image = writeImage("fw 2.img", patternBytes(10));
    ParamaterStorage::getInstance()->setFile_url(QUrl::fromLocalFile(image));
    Stack stack(new ViewController());

    // First opening: the screen's own defaults, SPI shown, bank 0.
    SUOTAParamsViewController *params = openParameters(stack);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->fileTextField->text(), "fw 2.img");
    EXPECT_EQ(params->memoryTypeControl->selectedSegmentIndex(), 1);
    EXPECT_EQ(params->memoryBank->selectedSegmentIndex(), 0);
    EXPECT_TRUE(params->spiView->isVisible());
    EXPECT_FALSE(params->i2cView->isVisible());

    tap(params->memoryTypeControl->segment(0));
    EXPECT_TRUE(params->i2cView->isVisible());
    EXPECT_FALSE(params->spiView->isVisible());

    // Number fields take the keyboard (the focus); pin fields open the picker instead.
    tap(params->i2cAddress);
    EXPECT_EQ(stack.window.focusWidget(), params->i2cAddress);
    tap(params->blockSize);
    EXPECT_EQ(stack.window.focusWidget(), params->blockSize);
    EXPECT_EQ(params->picker(), nullptr);
    tap(params->i2cSDAAddress);
    ASSERT_NE(params->picker(), nullptr);
    EXPECT_NE(stack.window.focusWidget(), params->i2cSDAAddress);
    EXPECT_EQ(params->picker()->findChild<QLabel *>("pickerTitle")->text(), "Select a GPIO");
    EXPECT_EQ(params->picker()->selectedIndex(), 2); // "P0_2"
    QListWidget *list = params->picker()->list();
    // The row may lie outside the visible part of the list, where a click would miss it.
    list->scrollToItem(list->item(16));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(16)).center());
    tap(params->picker()->findChild<QPushButton *>("pickerCancelButton"));
    EXPECT_EQ(params->i2cSDAAddress->text(), "P0_2"); // cancel changes nothing
    ASSERT_TRUE(waitUntil([&] { return params->picker() == nullptr; }));
    tap(params->i2cSDAAddress);
    list = params->picker()->list();
    list->scrollToItem(list->item(16));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(16)).center());
    tap(params->picker()->findChild<QPushButton *>("pickerDoneButton"));
    EXPECT_EQ(params->i2cSDAAddress->text(), "P2_4");
    ASSERT_TRUE(waitUntil([&] { return params->picker() == nullptr; }));
    tap(params->i2cSDAAddress);
    EXPECT_EQ(params->picker()->selectedIndex(), 16);
    tap(params->picker()->findChild<QPushButton *>("pickerCancelButton"));

    typeInto(params->i2cAddress, "0x48");
    typeInto(params->blockSize, "70000");
    tap(params->memoryBank->segment(2));
    saveScreenshot(&stack.window, "bluetooth-parameters-i2c");

    // Back: nothing is stored.
    stack.back();
    for (const QString &key : {BluetoothDefaults::MemoryType, BluetoothDefaults::MemoryBank,
                               BluetoothDefaults::BlockSize, BluetoothDefaults::I2cAddress})
        EXPECT_FALSE(UserDefaults::standard().contains(key)) << key.toStdString();

    params = openParameters(stack);
    EXPECT_EQ(params->i2cSDAAddress->text(), "P0_2");
    tap(params->memoryTypeControl->segment(0));
    typeInto(params->i2cAddress, "0x48");
    typeInto(params->blockSize, "70000");
    tap(params->memoryBank->segment(2));
    tap(params->findChild<QPushButton *>("sendButton"));
    auto *update = stack.top<SUOTAViewController>();
    ASSERT_NE(update, nullptr);
    const SUOTAProcedure::Parameters handed = update->parameters();
    // The first segment hands over 0x12, the SPI segment 0x13 in the next test; the defaults keep
    // the segment index instead, here 0.
    EXPECT_EQ(handed.memoryType, 0x12);
    EXPECT_EQ(handed.i2cAddress, 0x48);
    EXPECT_EQ(handed.i2cSDAAddress, 0x02);
    EXPECT_EQ(handed.i2cSCLAddress, 0x03);
    EXPECT_EQ(handed.memoryBank, 2);
    // The block size is handed over in 16 bits: 70000 - 65536 = 4464. The defaults keep 70000, so
    // the field later shows what was typed.
    EXPECT_EQ(handed.blockSize, 70000 % 65536);
    UserDefaults &defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.integerForKey(BluetoothDefaults::MemoryType), 0);
    EXPECT_EQ(defaults.integerForKey(BluetoothDefaults::MemoryBank), 2);
    EXPECT_EQ(defaults.integerForKey(BluetoothDefaults::BlockSize), 70000);
    EXPECT_EQ(defaults.stringForKey(BluetoothDefaults::I2cAddress), "0x48");
    EXPECT_EQ(defaults.stringForKey(BluetoothDefaults::I2cSCLAddress), "P0_3");
    // The SPI group was not in use and leaves no key, so its MISO field shows the default P0_5 at
    // the next opening.
    EXPECT_FALSE(defaults.contains(BluetoothDefaults::SpiMISOAddress));
    // No device behind it: the update says so instead of waiting.
    ASSERT_TRUE(waitUntil([] { return alertBox(0) != nullptr; }));
    EXPECT_EQ(alertBox(0)->message(), "No device is connected.");
    tapAlertButton(0, 0);

    // The next opening starts from what was stored.
    stack.back();
    params = openParameters(stack);
    EXPECT_EQ(params->memoryTypeControl->selectedSegmentIndex(), 0);
    EXPECT_TRUE(params->i2cView->isVisible());
    EXPECT_EQ(params->memoryBank->selectedSegmentIndex(), 2);
    EXPECT_EQ(params->blockSize->text(), "70000");
    EXPECT_EQ(params->i2cAddress->text(), "0x48");
    EXPECT_EQ(params->spiMISOAddress->text(), "P0_5");
}

TEST_F(ParametersScreenTest, SpiPinsMakeTheGpioWord)
{
    Stack stack(new ViewController());
    SUOTAParamsViewController *params = openParameters(stack);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->spiMISOAddress->text(), "P0_5");
    EXPECT_EQ(params->spiMOSIAddress->text(), "P0_6");
    EXPECT_EQ(params->spiCSAddress->text(), "P0_3");
    EXPECT_EQ(params->spiSCKAddress->text(), "P0_0");
    typeInto(params->blockSize, "240");
    tap(params->findChild<QPushButton *>("sendButton"));
    auto *update = stack.top<SUOTAViewController>();
    ASSERT_NE(update, nullptr);
    const SUOTAProcedure::Parameters handed = update->parameters();
    EXPECT_EQ(handed.memoryType, 0x13);
    // One byte per pin, from the top: MISO 05, MOSI 06, CS 03, SCK 00.
    EXPECT_EQ(SUOTAProcedure::gpioMapWord(handed), 0x05060300u);
    EXPECT_EQ(handed.blockSize, 240);
    EXPECT_EQ(UserDefaults::standard().stringForKey(BluetoothDefaults::SpiCSAddress), "P0_3");
    EXPECT_FALSE(UserDefaults::standard().contains(BluetoothDefaults::I2cAddress));
}
