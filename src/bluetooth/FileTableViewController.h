#pragma once

#include "ViewController.h"

#include <QStringList>

class QLabel;
class QTableWidget;
struct Notification;

// Lists the firmware images (".bin" and ".img" files) directly in the
// documents folder; the one tapped becomes the image of the update and the
// parameter screen follows.
class FileTableViewController : public ViewController
{
    Q_OBJECT
public:
    explicit FileTableViewController(QWidget *parent = nullptr);

    QStringList fileArray() const { return m_fileArray; }

    // Full paths of the regular files whose extension is "bin" or "img" in
    // any case, by name; empty when the folder cannot be read.
    static QStringList getFileListing();
    // "%dkb" of the size in whole kilobytes, rounded up.
    static QString sizeText(qint64 bytes);

    void viewDidLoad() override;
    void didSelectRow(int row);
    void didDisconnectFromDevice(const Notification &notification);

private:
    QStringList m_fileArray;
    QTableWidget *m_table = nullptr;
    QLabel *m_emptyLabel = nullptr;
};
