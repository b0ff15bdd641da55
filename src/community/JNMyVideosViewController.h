#pragma once

#include "JNFatherViewController.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

class AlbumThumbnailer;
class CommunityGridView;
class JNLoadingView;
class JNMyVideoCell;
class QLabel;
class QScrollArea;
struct PhotoAsset;

// The photos and videos of the album "zorvik", newest first, as a grid of
// square thumbnails four per row with a play icon on videos ("&ext=mp4"). The
// grid shows as soon as the album has been listed; thumbnails are made off the
// main thread, at the cell's size, only for the cells on screen, and only those
// cells exist (they are reused while scrolling). A tap opens the photo browser
// over the whole album. The screen only reads the album (it makes it exist).
class JNMyVideosViewController : public JNFatherViewController
{
    Q_OBJECT
public:
    static constexpr int kTapPauseMs = 500;

    explicit JNMyVideosViewController(QWidget *parent = nullptr);
    ~JNMyVideosViewController() override;

    // "mp4" when the part of an asset URL text after its first "&ext=" is
    // exactly "mp4", else "notMp4".
    static QString typeWordForUrl(const QString &urlText);
    static double itemSide();
    static QRect itemFrame(int index);

    void viewDidLoad() override;
    void getImgs();
    void setupCollectionView();
    void didSelectItemAtIndex(int index);

    // The album's asset URL texts, newest first, once listed.
    const QStringList &dataArray() const { return m_dataArray; }
    QString typeOf(const QString &urlText) const { return m_typeDict.value(urlText); }
    QStringList photos() const { return m_photos; }
    JNLoadingView *loadingView() const;
    QScrollArea *collectionView() const;
    QLabel *infoLabel() const { return m_infoLabel; }
    AlbumThumbnailer *thumbnailer() const { return m_thumbnailer; }
    // The cell showing item index, when it is on screen.
    JNMyVideoCell *cellForIndex(int index) const;
    // The items whose cells are on screen.
    QList<int> visibleIndexes() const;
    // Every cell on screen shows its thumbnail, or the look of a failed one.
    bool isScreenfulAnswered() const;

private:
    void albumListed(const QList<PhotoAsset> &assets, const QString &error);
    void showAlert(const QString &error);
    void removeLoadingView();
    void layoutVisibleCells();
    void fillCell(JNMyVideoCell *cell, int index);
    void thumbnailAnswered(const QString &key);
    int indexAt(const QPoint &contentPos) const;

    QStringList m_dataArray;
    QHash<QString, QString> m_typeDict;
    QHash<QString, QString> m_paths;
    QSet<QString> m_videos;
    QStringList m_photos;
    QPointer<JNLoadingView> m_loadingView;
    QPointer<CommunityGridView> m_collectionView;
    QPointer<QLabel> m_infoLabel;
    AlbumThumbnailer *m_thumbnailer;
    // Cells on screen by item, and the ones waiting for reuse.
    QHash<int, JNMyVideoCell *> m_visibleCells;
    QList<JNMyVideoCell *> m_spareCells;
    QPixmap m_failedImage;
};
