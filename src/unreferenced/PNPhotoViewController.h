#pragma once

#include "FullScreenPhotoViewer.h"
#include "PNPhotoList.h"
#include "PNSmallCell.h"
#include "PNTableView.h"
#include "Photo.h"
#include "ViewController.h"

#include <QPointer>
#include <QSet>
#include <QVariantMap>

class HVThumbImageView;

// The album page of the date-grouped camera album: one section per day under
// an empty header, rows of four thumbnails. A tap on a thumbnail opens the
// full-screen viewer on every photo of the album, at the tapped one.
//
// Each thumbnail view carries the tag kTagBase plus its photo's place in the
// album (rows in day order, left to right), the place the viewer opens at.
class PNPhotoViewController : public ViewController, public PNTableViewDataSource
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 40;
    static constexpr int kRowHeight = 80;
    static constexpr int kThumbSide = 80;
    static constexpr qint64 kTagBase = 10000;
    static constexpr qint64 kThumbCacheSeconds = 86400;

    explicit PNPhotoViewController(QWidget *parent = nullptr);
    ~PNPhotoViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The album dictionary: "items" holds the day records.
    void setPhotoDic(const QVariantMap &photoDic);

    qint64 numberOfSectionsInTableView(PNTableView *table) override;
    double tableViewHeightForHeaderInSection(PNTableView *table, qint64 section) override;
    qint64 tableViewNumberOfRowsInSection(PNTableView *table, qint64 section) override;
    double tableViewHeightForRowAtIndexPath(PNTableView *table, const PNIndexPath &indexPath) override;
    PNBaseTableViewCell *tableViewCellForRowAtIndexPath(PNTableView *table, const PNIndexPath &indexPath) override;

    // Shows the cached thumbnail of photo, or the default picture while the
    // camera is asked for it.
    void downLoadThumbImageView(const Photo &photo, HVThumbImageView *imageView);
    void fileLoadingNotification(const QVariant &object);
    void fileLoadedNotification(const QVariant &object);
    // The photo's place in the album: the photos of the rows of photoArray
    // before the index path's row, plus the column.
    quint64 imageIndexForIndexPathColumn(const PNIndexPath &indexPath, quint64 column) const;
    void photoTapImage(QWidget *tappedView);

    QList<QList<Photo>> photoArray() const { return m_photoArray; }
    QVariantList itemsPhotoArray() const { return m_itemsPhotoArray; }
    QVariantMap photoDic() const { return m_photoDic; }
    PNTableView *tableView() const { return m_tableView; }
    PNSmallCell *smallCell() const { return m_smallCell; }
    QList<PNPhotoList> listModelArr() const { return m_listModelArr; }
    // The viewer the last tap opened, while it is shown.
    FullScreenPhotoViewer *photoViewer() const { return m_viewer; }
    // The thumbnail view tagged kTagBase + index, or nothing.
    HVThumbImageView *thumbnailWithTag(qint64 tag) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showThumbnail(HVThumbImageView *view, const QImage &image);

    QList<QList<Photo>> m_photoArray;
    QVariantList m_itemsPhotoArray;
    QVariantMap m_photoDic;
    PNTableView *m_tableView = nullptr;
    QPointer<PNSmallCell> m_smallCell;
    QList<PNPhotoList> m_listModelArr;
    // The first row of each day in photoArray.
    QList<qint64> m_firstRowOfSection;
    QSet<QString> m_requested;
    QPointer<FullScreenPhotoViewer> m_viewer;
    QPointer<QWidget> m_pressed;
    QPoint m_pressAt;
};
