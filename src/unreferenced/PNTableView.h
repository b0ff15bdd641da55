#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>

class PNBaseTableViewCell;
class PNTableView;

struct PNIndexPath
{
    qint64 section = 0;
    qint64 row = 0;
    bool operator==(const PNIndexPath &o) const { return section == o.section && row == o.row; }
};

// What a plain table asks of its owner.
class PNTableViewDataSource
{
public:
    virtual ~PNTableViewDataSource() = default;
    virtual qint64 numberOfSectionsInTableView(PNTableView *table) = 0;
    virtual double tableViewHeightForHeaderInSection(PNTableView *table, qint64 section) = 0;
    virtual qint64 tableViewNumberOfRowsInSection(PNTableView *table, qint64 section) = 0;
    virtual double tableViewHeightForRowAtIndexPath(PNTableView *table, const PNIndexPath &indexPath) = 0;
    virtual PNBaseTableViewCell *tableViewCellForRowAtIndexPath(PNTableView *table, const PNIndexPath &indexPath) = 0;
};

// A plain table in sections, each under an empty header of its height, over
// a vertical scroll view. Rows keep their cells until the next reload, which
// offers them again for reuse by identifier.
class PNTableView : public QScrollArea
{
    Q_OBJECT
public:
    explicit PNTableView(QWidget *parent = nullptr);

    void setDataSource(PNTableViewDataSource *dataSource) { m_dataSource = dataSource; }
    void reloadData();

    qint64 numberOfSections() const { return m_sections.size(); }
    qint64 numberOfRowsInSection(qint64 section) const;
    PNBaseTableViewCell *cellForRowAtIndexPath(const PNIndexPath &indexPath) const;
    QList<PNBaseTableViewCell *> visibleCells() const;
    // A cell of an earlier load with that identifier, or nothing.
    PNBaseTableViewCell *dequeueReusableCellWithIdentifier(const QString &identifier);
    // The frame of a row in the table's content.
    QRect rectForRowAtIndexPath(const PNIndexPath &indexPath) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutRows();

    struct Section
    {
        int headerHeight = 0;
        QList<int> rowHeights;
        QList<QPointer<PNBaseTableViewCell>> cells;
    };

    PNTableViewDataSource *m_dataSource = nullptr;
    QWidget *m_content;
    QList<Section> m_sections;
    QList<QPointer<PNBaseTableViewCell>> m_reusable;
};
