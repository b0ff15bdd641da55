#pragma once

#include "HVDownTask.h"
#include "HVDownloadTableView.h"
#include "JNFatherViewController.h"

#include <QList>
#include <QPointer>

class QLabel;
struct Notification;

// The community side's download management: the download manager's tasks in
// the same rows as the camera side's download list, without the storage bar.
// A tap stops a running or waiting download or queues a stopped or failed one
// again. An empty list at load shows a centred note, which stays.
class JNDownloadProgressViewController : public JNFatherViewController, public HVDownloadTableViewDataSource
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 80;
    static inline const QString kCellIdentifier = QStringLiteral("cell");

    explicit JNDownloadProgressViewController(QWidget *parent = nullptr);
    ~JNDownloadProgressViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setupTableView();
    void downLoading(const Notification &notification);
    void downLoaded(const Notification &notification);

    int numberOfRowsInTableView(HVDownloadTableView *table) override;
    HVFileDownTableViewCell *cellForRow(HVDownloadTableView *table, int row) override;
    void didSelectRow(HVDownloadTableView *table, int row) override;
    int heightForRow(int) const { return kRowHeight; }

    HVDownloadTableView *tableViewDownload() const { return m_tableViewDownload; }
    // Before the load an empty list; from the load on the manager's task list itself.
    const QList<HVDownTask *> &downingList() const { return *m_downingList; }
    QLabel *emptyLabel() const { return m_emptyLabel; }

private:
    HVDownTask *taskAt(int row) const;
    void refreshRowOfTask(HVDownTask *task);

    QPointer<HVDownloadTableView> m_tableViewDownload;
    QPointer<QLabel> m_emptyLabel;
    QList<HVDownTask *> m_none;
    const QList<HVDownTask *> *m_downingList = &m_none;
};
