#pragma once

#include <QHash>
#include <QList>
#include <QScrollArea>

class HVDownTask;
class HVFileDownTableViewCell;
class HVDownloadTableView;

// What the list asks of its owner: the row count, a row for an index, a tap.
class HVDownloadTableViewDataSource
{
public:
    virtual ~HVDownloadTableViewDataSource() = default;
    virtual int numberOfRowsInTableView(HVDownloadTableView *table) = 0;
    virtual HVFileDownTableViewCell *cellForRow(HVDownloadTableView *table, int row) = 0;
    virtual void didSelectRow(HVDownloadTableView *table, int row) = 0;
};

// A one-section list of download rows with fixed row heights that builds rows
// only for the visible part and reuses the ones scrolled away, so a long task
// list costs a screenful of rows and thumbnail requests.
class HVDownloadTableView : public QScrollArea
{
    Q_OBJECT
public:
    explicit HVDownloadTableView(QWidget *parent = nullptr);

    void setDataSource(HVDownloadTableViewDataSource *dataSource) { m_dataSource = dataSource; }
    void setRowHeight(int height) { m_rowHeight = height; }
    int rowHeight() const { return m_rowHeight; }
    // Room under the last row, so that it can scroll out from under a bar
    // laid over the list's bottom.
    void setBottomInset(int inset);
    int bottomInset() const { return m_bottomInset; }

    // Asks for the row count again and rebuilds the visible rows.
    void reloadData();
    int numberOfRows() const { return m_rows; }
    // A row let go by scrolling, or nullptr.
    HVFileDownTableViewCell *dequeueReusableCellWithIdentifier(const QString &identifier);
    // The row on screen for an index, or nullptr when it is not visible.
    HVFileDownTableViewCell *cellForRowAtIndex(int row) const;
    // Redraws the visible row showing task, the row at task's index in tasks.
    void refreshRowOfTask(const QList<HVDownTask *> &tasks, HVDownTask *task);
    QList<int> indexesForVisibleRows() const;
    // Scrolls so the row is on screen.
    void scrollToRow(int row);
    // Taps a row as a finger would (tests and keyboard use).
    void selectRow(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutRows();
    void sizeContent();

    HVDownloadTableViewDataSource *m_dataSource = nullptr;
    QWidget *m_content = nullptr;
    int m_rows = 0;
    int m_rowHeight = 80;
    int m_bottomInset = 0;
    bool m_loaded = false;
    QHash<int, HVFileDownTableViewCell *> m_visible;
    QList<HVFileDownTableViewCell *> m_reusable;
};
