#pragma once

#include "JNFatherViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;

// The community side's settings and help menu: the application's version, and
// rows to the firmware download, the user guide, the FAQ and the WeChat
// service account. It changes no setting itself.
class JNSettingViewController : public JNFatherViewController
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;

    explicit JNSettingViewController(QWidget *parent = nullptr);

    // The application's short version ("1.2.3"); the application installs it.
    static void setVersionSource(std::function<QString()> source);

    const QStringList &cellContentArray();
    const QString &currentPhoneAppVersion();

    void viewDidLoad() override;
    void setupTabelView();
    void didSelectRowAtIndex(int row);

    QWidget *tableView() const { return m_tableView; }
    // The row's cell (a button the user taps), its title and its right-hand text.
    QPushButton *cellAt(int row) const;
    QLabel *titleLabelAt(int row) const;
    QLabel *detailLabelAt(int row) const;
    bool hasDisclosureIndicator(int row) const;

private:
    QStringList m_cellContentArray;
    QString m_currentPhoneAppVersion;
    QPointer<QWidget> m_tableView;
    QList<QPointer<QPushButton>> m_cells;
};
