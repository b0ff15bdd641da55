#pragma once

#include "CommunityScrollView.h"

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <QRectF>
#include <functional>

#include "JNNewCell.h"

// The square's grid: a vertical flow of square tiles in sections, each with an
// optional header and its own insets, below a top inset that the carousel
// fills. Only the tiles near the visible part exist; tiles that scroll away
// are reused for those that come in, as a collection view dequeues its cells.
class SquareCollectionView : public CommunityScrollView
{
    Q_OBJECT
public:
    struct Section
    {
        int items = 0;
        QMarginsF insets; // left, top, right, bottom
        double headerHeight = 0;
    };
    // Fills a tile for an item (its picture).
    using CellConfigurator = std::function<void(JNNewCell *cell, int section, int row)>;

    explicit SquareCollectionView(QWidget *parent = nullptr);
    ~SquareCollectionView() override;

    void setTopInset(double inset) { m_topInset = inset; }
    double topInset() const { return m_topInset; }
    void setBottomInset(double inset) { m_bottomInset = inset; }
    void setItemSide(double side) { m_side = side; }
    void setSpacing(double spacing) { m_spacing = spacing; }
    void setSections(const QList<Section> &sections) { m_sections = sections; }
    void setCellConfigurator(CellConfigurator configurator) { m_configure = std::move(configurator); }
    // The header of a section (owned by the grid from now on), placed at once
    // when the sections are laid out already.
    void setHeaderView(int section, QWidget *header);
    QWidget *headerView(int section) const;

    // Lays the sections out again and refills the visible tiles.
    void reloadData();
    // The columns a section of that width (less its side insets) holds.
    static int columnCount(double usable, double side, double spacing);

    QRectF itemFrame(int section, int row) const;
    QRectF headerFrame(int section) const;
    // The tile showing an item, or nullptr while the item is out of sight.
    JNNewCell *cellForItem(int section, int row) const;
    int visibleCellCount() const { return int(m_cellsByItem.size()); }
    // Scrolls so that an item is in sight.
    void scrollToItem(int section, int row);

Q_SIGNALS:
    void didSelectItem(int section, int row);

private:
    struct ItemFrame
    {
        int section;
        int row;
        QRectF frame;
    };
    static qint64 key(int section, int row) { return (qint64(section) << 32) | quint32(row); }
    void layoutItems();
    void placeHeader(int section, QWidget *header);
    void updateVisibleCells();
    JNNewCell *dequeueCell();
    void recycle(JNNewCell *cell);

    double m_topInset = 0;
    double m_bottomInset = 0;
    double m_side = 100;
    double m_spacing = 4;
    QList<Section> m_sections;
    CellConfigurator m_configure;
    QHash<int, QPointer<QWidget>> m_headers;
    QList<QRectF> m_headerFrames;
    QList<ItemFrame> m_frames; // in layout order, so sorted by top edge
    QHash<qint64, QPointer<JNNewCell>> m_cellsByItem;
    QList<QPointer<JNNewCell>> m_reusable;
    bool m_fillAheadWaiting = false;
};
