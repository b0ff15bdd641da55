#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;
class NetworkAccess;
class QScrollArea;

// One page of the viewer: the image view it was opened from (its picture shows
// until the full picture has arrived), where the full picture is loaded from
// (nothing to load when empty) and a name for it.
struct FullScreenPhoto
{
    QPointer<QLabel> srcImageView;
    QUrl url;
    QString name;
};

// Photos shown one page at a time over the whole window, with a bottom
// toolbar. A swipe turns the page; a tap closes the viewer. Full pictures are
// loaded (and decoded off the main thread) for the page on screen and its
// neighbours: from web addresses only, and never more than the picture limit.
//
// Additions of the application attach themselves through a set-up hook, which
// runs for every viewer right after its paging view is made.
class FullScreenPhotoViewer : public QWidget
{
    Q_OBJECT
public:
    using SetupHook = std::function<void(FullScreenPhotoViewer *viewer)>;
    // Installs (or, with an empty hook, removes) the hook of that name.
    static void setPagingViewSetupHook(const QString &name, SetupHook hook);
    static bool hasPagingViewSetupHook(const QString &name);

    static constexpr int kTransferTimeoutMs = 30000;
    static constexpr int kToolbarHeight = 44;

    explicit FullScreenPhotoViewer(QWidget *parent = nullptr);
    ~FullScreenPhotoViewer() override;

    void setPhotos(const QList<FullScreenPhoto> &photos);
    int photoCount() const { return int(m_pages.size()); }
    FullScreenPhoto photoAtIndex(int index) const;
    // The full picture of a page; null until it has arrived.
    QImage loadedImageAtIndex(int index) const;

    // Clamped to the pages; the view turns to it without animation.
    void setCurrentPhotoIndex(int index);
    int currentPhotoIndex() const { return m_current; }

    // Shows the viewer over the whole of over's window (the key window when null).
    void showOver(QWidget *over = nullptr);
    // Closes and deletes the viewer.
    void dismiss();

    QWidget *toolbar() const { return m_toolbar; }
    QScrollArea *photoScrollView() const { return m_scroll; }
    QLabel *pageViewAtIndex(int index) const;

Q_SIGNALS:
    void currentPhotoIndexChanged(int index);
    void photoLoaded(int index);
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Page
    {
        FullScreenPhoto photo;
        QImage image;
        QLabel *view = nullptr;
        bool requested = false;
    };

    void layoutPages();
    void refreshPage(int index);
    void turnTo(int index);
    void loadAround(int index);
    void load(int index);
    void updateToolbar();

    QList<Page> m_pages;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QWidget *m_toolbar;
    QLabel *m_indexLabel;
    NetworkAccess *m_network = nullptr;
    int m_current = 0;
    // Grows with every setPhotos, so a picture for an earlier set is dropped.
    quint64 m_generation = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressAt;
    int m_pressScroll = 0;
    bool m_dismissed = false;
};
