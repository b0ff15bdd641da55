#pragma once

#include "JNFatherViewController.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <memory>

class CommunityGridView;
class JNHotPhotosProperties;
class JNLoadingView;
class JNPicBrowserCell;
class PullUpFooter;
class QLabel;
class QScrollArea;

// The community's popular photos as a paged grid of three columns: the first
// page of "/pic/levelPage", further pages ("?page=N") when the user pulls the
// grid up past its end, the photo browser over every loaded picture on a tap.
// The screen counts its own pages, and a page number advances only once its
// page has arrived, so a failed page is asked for again on the next pull.
class JNPicBrowerVC : public JNFatherViewController
{
    Q_OBJECT
public:
    explicit JNPicBrowerVC(QWidget *parent = nullptr);
    ~JNPicBrowerVC() override;

    // The first page's address (no page number) and a further page's.
    static QString firstPageURLString();
    static QString pageURLString(int page);
    int nextPageNumber() const { return m_pageNumber + 1; }

    JNLoadingView *loadingView() const;
    QScrollArea *collectionView() const;
    QLabel *infoLabel() const { return m_infoLabel; }
    PullUpFooter *refreshFooter() const;
    const QVariantList &allDataArray() const { return m_allDataArray; }
    // The model of the first page, once it arrived.
    std::shared_ptr<JNHotPhotosProperties> object() const { return m_object; }
    // The browser's pages ("picUrl" of every item) as built at the last tap.
    QStringList photos() const { return m_photos; }
    JNPicBrowserCell *cellAt(int index) const;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    void setupCollectionView();
    void setupRefreshView();
    void loadMoreData();
    void didSelectItemAtIndex(int index);

    // Grid geometry for the screen width: square cells, three per row.
    static double itemSide();
    static QRect itemFrame(int index);

private:
    void showInfo(const QString &key);
    void reloadData();

    QPointer<QWidget> m_loadingView;
    std::shared_ptr<JNHotPhotosProperties> m_object;
    QVariantList m_allDataArray;
    QPointer<CommunityGridView> m_collectionView;
    QPointer<QLabel> m_infoLabel;
    QStringList m_photos;
    QList<QPointer<JNPicBrowserCell>> m_cells;
    QPixmap m_placeholder;
    // This screen's last page that arrived (the first page is 1).
    int m_pageNumber = 1;
};
