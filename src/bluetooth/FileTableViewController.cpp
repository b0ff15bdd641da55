/*
 * Reads the firmware images in the documents folder once, when the view loads, and lists them with
 * their sizes. The table and the path list share their indexes: tapping a row looks up the path at
 * that index, stores it as the file of the update in ParamaterStorage and opens the parameter
 * screen. A disconnection returns to the root screen, and since the observer is registered in the
 * constructor, that works even before the view loads.
 */
#include "FileTableViewController.h"

#include "BluetoothNames.h"
#include "BluetoothSegues.h"
#include "BluetoothStyle.h"
#include "NotificationCenter.h"
#include "ParamaterStorage.h"
#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

FileTableViewController::FileTableViewController(QWidget *parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("FileTableViewController"));
    NotificationCenter::defaultCenter().addObserver(this, BluetoothNotification::DisconnectedFromDevice,
                                                    [this](const Notification &n) { didDisconnectFromDevice(n); });
}

// The suffix is what follows the last dot, compared in lower case: "fw.1.BIN" is listed,
// "fw.bin.zip" is not. Hidden files are included, so a file named just ".bin" counts too.
QStringList FileTableViewController::getFileListing()
{
    // Regular files only: a folder named "x.bin" is no image.
    const QDir documents(Paths::documents());
    QStringList out;
    const QFileInfoList entries = documents.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString extension = entry.suffix().toLower();
        if ((extension == QLatin1String("bin") || extension == QLatin1String("img")) && entry.isFile())
            out.push_back(entry.absoluteFilePath());
    }
    return out;
}

// Adding 1023 before the integer division rounds up: 0 bytes give "0kb", 1 and 1024 give "1kb",
// 1025 gives "2kb".
QString FileTableViewController::sizeText(qint64 bytes)
{
    return QStringLiteral("%1kb").arg((bytes + 1023) / 1024);
}

void FileTableViewController::viewDidLoad()
{
    setTitle(QStringLiteral("Select a file..."));
    setStyleSheet(BluetoothStyle::screenStyleSheet(objectName()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BluetoothStyle::caption(QStringLiteral("Firmware images"), this));
    m_table = BluetoothStyle::table(QStringLiteral("fileTable"), 2, this);
    // The name column takes the spare width and the size column fits its text. The shared table
    // style stretches the last section, which would widen the size column, so that is turned off
    // below.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet(QStringLiteral("color: rgb(109, 109, 114); font-size: 14px; padding: 12px;"));
    layout->addWidget(m_emptyLabel);
    layout->addWidget(m_table, 1);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { didSelectRow(row); });

    // Row n of the table belongs to entry n of this list, which didSelectRow depends on; sorting
    // or filtering the table alone would select the wrong file.
    m_fileArray = getFileListing();
    m_table->setRowCount(int(m_fileArray.size()));
    for (int row = 0; row < m_fileArray.size(); ++row) {
        const QFileInfo file(m_fileArray.at(row));
        auto *name = new QTableWidgetItem(file.fileName());
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *size = new QTableWidgetItem(sizeText(file.size()));
        size->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        size->setForeground(QColor(109, 109, 114));
        m_table->setItem(row, 0, name);
        m_table->setItem(row, 1, size);
    }
    m_emptyLabel->setText(QStringLiteral("No firmware images. Put .bin or .img files into %1.")
                              .arg(QDir::toNativeSeparators(Paths::documents())));
    // The hint is prepared in any case but shown only when no image was found.
    m_emptyLabel->setVisible(m_fileArray.isEmpty());
}

void FileTableViewController::didSelectRow(int row)
{
    // Guards the lookup below against a row outside the list, including any call made before the
    // view has loaded.
    if (row < 0 || row >= m_fileArray.size())
        return;
    // Stored before the segue, because the parameter screen reads the file's URL while it loads.
    ParamaterStorage::getInstance()->setFile_url(QUrl::fromLocalFile(m_fileArray.at(row)));
    BluetoothSegues::perform(this, BluetoothSegues::ShowParameters);
}

void FileTableViewController::didDisconnectFromDevice(const Notification &)
{
    BluetoothSegues::popToRoot(this);
}
