#pragma once

#include "JNFatherViewController.h"

#include <QPixmap>
#include <QPointer>
#include <QString>

class JNLoadingView;
class JNVideoViewCell;
class PullUpFooter;
class QLabel;
class QScrollArea;

// A category's videos as a paged grid of two columns: the first page from
// requestURLString, further pages ("&page=N") when the user pulls the grid up
// past its end, the video player on a tap. The lists differ only in which array
// of the page they show (itemsKey). Each screen counts its own pages, and a
// page number advances only once its page has arrived, so a failed page is
// asked for again on the next pull.
class JNCategoryListViewController : public JNFatherViewController
{
    Q_OBJECT
public:
    explicit JNCategoryListViewController(const QString &itemsKey, QWidget *parent = nullptr);
    ~JNCategoryListViewController() override;

    QString itemsKey() const { return m_itemsKey; }
    QString requestURLString() const { return m_requestURLString; }
    void setRequestURLString(const QString &url) { m_requestURLString = url; }

    JNLoadingView *loadingView() const;
    QScrollArea *collectionView() const { return m_collectionView; }
    QLabel *infoLabel() const { return m_infoLabel; }
    PullUpFooter *refreshFooter() const;
    // The next further page's number (2 after the first page).
    int nextPageNumber() const { return m_pageNumber + 1; }
    // The address of a further page.
    QString pageURLString(int page) const;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    void setupRefreshView();
    void loadMoreData();
    int numberOfItems() const { return int(listItems().size()); }
    JNVideoViewCell *cellAt(int index) const;
    void didSelectItemAtIndex(int index);

    // Grid geometry for the screen width.
    static double itemWidth();
    static QRectF itemFrame(int index);

protected:
    // The placeholder shown in a cell until its picture arrives.
    virtual QPixmap placeholderImage();

private:
    QVariantList &listItems() { return allDataArrayForRefresh(); }
    const QVariantList &listItems() const { return const_cast<JNCategoryListViewController *>(this)->listItems(); }
    void firstPageAnswered(const QVariantList *items, bool failed);
    void showInfo(const QString &key, int width, int lines);
    void buildGrid();
    void reloadData();

    QString m_itemsKey;
    QString m_requestURLString;
    QPointer<QWidget> m_loadingView;
    QPointer<QScrollArea> m_collectionView;
    QPointer<QLabel> m_infoLabel;
    QList<QPointer<JNVideoViewCell>> m_cells;
    // This screen's last page that arrived (the first page is 1).
    int m_pageNumber = 1;
};
