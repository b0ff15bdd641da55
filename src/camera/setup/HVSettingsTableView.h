#pragma once

#include <QList>
#include <QScrollArea>

class HVSettingTableViewCell;
class HVSettingsTableView;

// What the settings table asks of its owner.
class HVSettingsTableViewDataSource
{
public:
    virtual ~HVSettingsTableViewDataSource() = default;
    virtual int numberOfRowsInTableView(HVSettingsTableView *table) = 0;
    virtual int heightForRow(HVSettingsTableView *table, int row) = 0;
    // A cell for the row: one dequeued from the table, or a new one.
    virtual HVSettingTableViewCell *cellForRow(HVSettingsTableView *table, int row) = 0;
    virtual void didSelectRow(HVSettingsTableView *table, int row) = 0;
};

// A one-section list of setting rows with row heights of their own. A reload
// hands the cells of the previous layout back for reuse, so a cell may show a
// different row after every reload.
class HVSettingsTableView : public QScrollArea
{
    Q_OBJECT
public:
    explicit HVSettingsTableView(QWidget *parent = nullptr);

    void setDataSource(HVSettingsTableViewDataSource *dataSource) { m_dataSource = dataSource; }
    void reloadData();
    int numberOfRows() const { return int(m_cells.size()); }
    // A cell let go by the last reload, or nullptr.
    HVSettingTableViewCell *dequeueReusableCellWithIdentifier(const QString &identifier);
    // The cell showing row, or nullptr.
    HVSettingTableViewCell *cellForRowAtIndex(int row) const;
    int indexForCell(const HVSettingTableViewCell *cell) const;
    void scrollToRow(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutRows();

    HVSettingsTableViewDataSource *m_dataSource = nullptr;
    QWidget *m_content = nullptr;
    QList<HVSettingTableViewCell *> m_cells;
    QList<int> m_heights;
    QList<HVSettingTableViewCell *> m_reusable;
};
