/*
 * Builds a two-column grid of titles and value labels from a local row table, and leaves the
 * labels empty for the embedding screen to fill through the public label pointers. Besides that it
 * only watches for a disconnection, on which it returns to the root screen.
 */
#include "DeviceInfoViewController.h"

#include "BluetoothNames.h"
#include "BluetoothSegues.h"
#include "NotificationCenter.h"

#include <QGridLayout>
#include <QLabel>

DeviceInfoViewController::DeviceInfoViewController(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("DeviceInfoViewController"));
    setStyleSheet(QStringLiteral("#DeviceInfoViewController { background: white; }"
                                 "QLabel { font-size: 15px; color: rgb(30, 30, 30); }"
                                 "QLabel[role=\"value\"] { color: rgb(109, 109, 114); }"
                                 "QWidget#infoRule { background: rgb(223, 223, 223); }"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 0, 12, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    struct Row
    {
        const char *title;
        const char *outlet;
        // Address of the member pointer, so the loop below can store the label it creates in the
        // matching member.
        QLabel **label;
    };
    const Row rows[] = {{"Name", "deviceNameTextLabel", &deviceNameTextLabel},
                        {"Manufacturer", "manufacturerNameTextLabel", &manufacturerNameTextLabel},
                        {"Model number", "modelNumberTextLabel", &modelNumberTextLabel},
                        {"Firmware revision", "firmwareRevisionTextLabel", &firmwareRevisionTextLabel},
                        {"Software revision", "softwareRevisionTextLabel", &softwareRevisionTextLabel}};
    int line = 0;
    for (const Row &row : rows) {
        auto *title = new QLabel(QString::fromLatin1(row.title), this);
        title->setFixedHeight(44);
        auto *value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(row.outlet));
        // The role selector in the style sheet above matches this property. Qt reads it when the
        // style is applied, so a later change would need the label to be polished again.
        value->setProperty("role", QStringLiteral("value"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        *row.label = value;
        grid->addWidget(title, line, 0);
        grid->addWidget(value, line, 1);
        auto *rule = new QWidget(this);
        rule->setObjectName(QStringLiteral("infoRule"));
        // Asks Qt to paint the style sheet background on this bare widget; the background colour
        // is all there is to the line.
        rule->setAttribute(Qt::WA_StyledBackground, true);
        rule->setFixedHeight(1);
        grid->addWidget(rule, line + 1, 0, 1, 2);
        // Each entry takes two grid rows, texts first and rule below: the third entry has its
        // texts in row 4 and its rule in row 5.
        line += 2;
    }
    grid->setColumnStretch(1, 1);
    NotificationCenter::defaultCenter().addObserver(this, BluetoothNotification::DisconnectedFromDevice,
                                                    [this](const Notification &n) { didDisconnectFromDevice(n); });
}

// The notification is not examined, so the disconnection of any device leads back.
void DeviceInfoViewController::didDisconnectFromDevice(const Notification &)
{
    BluetoothSegues::popToRoot(this);
}
