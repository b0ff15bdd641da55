#pragma once

#include "ADScrollPagingView.h"
#include "CommunityScrollView.h"
#include "JNFatherViewController.h"
#include "SquareCollectionView.h"
#include "SquareSegmentedControl.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class JNFirstSquareProperties;
class JNLoadingView;
class JNNewCell;
#include "JNNewTitleReusableView.h"
class QAbstractButton;

// The community square, the root of the navigation stack: two pages under a
// two-segment control in the bar. The discover page shows the feed (a picture
// carousel, the category tiles and the hot photos); the mine page leads to the
// album's grid. The settings button sits at the right of the bar and the
// camera button at the foot.
//
// The feed: a cached one is drawn as soon as the cache's thread has read it
// (the launch paints the window only then); without one the feed is requested
// with a loading view, and a failure shows the error view. Either way the feed
// is asked for again once per run as soon as the network is reachable, and only
// a complete reply (success code and lists) replaces what is shown and cached.
class JNSquareController : public JNFatherViewController, public ADScrollPagingViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kButtonRestMs = 500;
    static constexpr int kPageAnimationMs = 300;

    explicit JNSquareController(QWidget *parent = nullptr);
    ~JNSquareController() override;

    // Shows the full-window first-use picture; the application installs it.
    using LeadImagePresenter = std::function<void(const QString &imageName)>;
    static void setLeadImagePresenter(LeadImagePresenter presenter);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Set-up, in the order viewDidLoad runs it.
    void setupNewView();
    void setupHeaderView();
    void setupDiscoverAndMineView();
    void setupDiscoverView();
    void setupMineView();
    void refreshNewData();
    // The cached feed's model (none when nothing or an error reply is cached,
    // or the store cannot be read) and the cache's dictionary, answered on the
    // main thread once the cache's thread has read them.
    void getCacheModel(std::function<void(std::shared_ptr<JNFirstSquareProperties>)> answer);
    void getCacheDict(std::function<void(const std::optional<QVariantMap> &)> answer);
    void setupNewDiscover();
    void setupCollectionView();
    // The carousel's size: the full width, 9/16 of it high.
    static QSize carouselSize();
    void setupNewIndexCarousel();
    void setupErrorView();
    void refreshPersonalInformation() {}

    // Actions.
    void segmentedChange(int index);
    void naviRightButtonClicked();
    void newMoreButtonClicked();
    void scrollPagingViewWithButtons(QAbstractButton *sender) override;
    void collectionViewDidSelectItem(int section, int row);
    void tableViewDidSelectRow(int row);
    void hotPhotosButtonsClicked();
    void recommendationContentButtonsClicked(int tag);

    // The pages of the photo browser opened from the hot photos.
    int numberOfPhotosInPhotoBrowser() const { return int(m_photos.size()); }
    QString photoAtIndex(int index) const;
    const QStringList &photos() const { return m_photos; }

    CommunityScrollView *discoverAndMineView() const { return m_discoverAndMineView; }
    SquareSegmentedControl *segment() const { return m_segment; }
    ADScrollPagingView *scrollViewTop() const { return m_scrollViewTop; }
    QLabel *potView() const { return m_potView; }
    JNFirstSquareProperties *object() const { return m_object.get(); }
    CommunityScrollView *discoverView() const { return m_discoverView; }
    SquareCollectionView *collectionView() const { return m_collectionView; }
    // The error view's first label, while the error view is shown.
    QLabel *errorLabel() const { return m_labelA; }
    JNLoadingView *loadingView() const;
    QPushButton *settingsButton() const { return m_settingsButton; }
    QWidget *mineTable() const { return m_mineTable; }
    QStringList mineArray();
    bool isRequestInFlight() const { return m_requestInFlight; }
    // The discover page shows what the first picture shows: the cached feed,
    // or the ring of the request made for want of one.
    bool isFirstPictureReady() const { return m_firstPictureReady; }

    // The category list's address for a category id.
    static QString categoryURLString(const QVariant &typeId);

Q_SIGNALS:
    void firstPictureReady();

private:
    void pagerDidScroll();
    void cacheAnswered(std::shared_ptr<JNFirstSquareProperties> model);
    void feedArrived(std::shared_ptr<JNFirstSquareProperties> model, const QString &error);
    void listenForNetwork();
    void reachabilityChanged(int status);
    void showFeed(std::shared_ptr<JNFirstSquareProperties> model);
    void readHotPhotosAhead();
    void configureCell(JNNewCell *cell, int section, int row);
    void showLeadImageOnce();
    void restButton(QWidget *button);
    void push(ViewController *screen);

    QPointer<CommunityScrollView> m_discoverAndMineView;
    QPointer<SquareSegmentedControl> m_segment;
    QPointer<ADScrollPagingView> m_scrollViewTop;
    QPointer<QLabel> m_potView;
    std::shared_ptr<JNFirstSquareProperties> m_object;
    QPointer<CommunityScrollView> m_discoverView;
    QPointer<QLabel> m_imageViewWifi;
    QPointer<QLabel> m_labelA;
    QPointer<QLabel> m_labelB;
    QStringList m_mineArray;
    QStringList m_photos;
    QPointer<SquareCollectionView> m_collectionView;
    QPointer<JNNewTitleReusableView> m_header;
    QPointer<QWidget> m_loadingView;
    QPointer<QPushButton> m_settingsButton;
    QPointer<QWidget> m_mineTable;
    bool m_requestInFlight = false;
    // A complete feed arrived in this run: no further request.
    bool m_fetchedThisRun = false;
    bool m_firstPictureReady = false;
};
