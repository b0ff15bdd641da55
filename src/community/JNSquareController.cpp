// The square's life cycle, bar, pages and their segment.
#include "JNSquareController.h"

#include "AppNames.h"
#include "Clock.h"
#include "CommunityArt.h"
#include "CommunityScrollView.h"
#include "FirstFrame.h"
#include "JNFirstSquareProperties.h"
#include "JNNewCell.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "SquareArt.h"
#include "SquareSegmentedControl.h"
#include "UserDefaults.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One presenter for all instances. It has to be installed before the first viewDidLoad, because
// showLeadImageOnce() records the guide as shown whether or not a presenter is set.
JNSquareController::LeadImagePresenter &leadImagePresenter()
{
    static JNSquareController::LeadImagePresenter presenter;
    return presenter;
}

// Page indicator centre at page position p (0 discover, 1 mine).
QPoint potCentre(int controlWidth, double p)
{
    // The quarter points are the centres of the two halves. For a control 128 wide, p = 0 gives x
    // = 32, p = 0.5 gives 64 and p = 1 gives 96, so the indicator can follow a page that is only
    // partly turned.
    return QPoint(qRound(controlWidth / 4.0 + p * controlWidth / 2.0), 27);
}
} // namespace

JNSquareController::JNSquareController(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("squareScreen"));
}

JNSquareController::~JNSquareController() = default;

void JNSquareController::setLeadImagePresenter(LeadImagePresenter presenter)
{
    leadImagePresenter() = std::move(presenter);
}

void JNSquareController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    // The pages and the bar are built first, so the lead image is presented over a finished
    // screen.
    setupNewView();
    showLeadImageOnce();
}

void JNSquareController::showLeadImageOnce()
{
    UserDefaults &defaults = UserDefaults::standard();
    if (defaults.boolForKey(DefaultsKey::SquareGuideShown))
        return;
    // Screens up to 480 high get a picture of their own.
    const QString name =
        MainScreen::height() <= 480 ? QStringLiteral("lead_image_sns_4") : QStringLiteral("lead_image_sns");
    if (const LeadImagePresenter &present = leadImagePresenter())
        present(name);
    // Written at once, so the early return above applies from the next time this screen is loaded,
    // also after a restart.
    defaults.setObjectForKey(true, DefaultsKey::SquareGuideShown);
    defaults.synchronize();
}

void JNSquareController::viewWillAppear(bool animated)
{
    JNFatherViewController::viewWillAppear(animated);
    if (NavigationController *nav = navigationController()) {
        // Set on each appearance and not just at load, because the bar belongs to the navigation
        // controller and other screens can change it in between.
        nav->setNavigationBarHiddenAnimated(false, true);
        nav->navigationBar()->setBarColor(QColor(206, 67, 49), Qt::white);
    }
    // Back on the square the carousel starts again from its first picture.
    if (m_scrollViewTop && m_scrollViewTop->scrollView())
        m_scrollViewTop->scrollView()->setContentOffset(QPointF(0, 0));
}

void JNSquareController::viewDidAppear(bool animated)
{
    JNFatherViewController::viewDidAppear(animated);
    // Runs on each appearance, so a return from another screen refreshes the information too.
    refreshPersonalInformation();
}

void JNSquareController::setupHeaderView()
{
    setTitle(localized("sns_squaree_title"));
    auto *settings = new QPushButton();
    settings->setObjectName(QStringLiteral("squareSettingsButton"));
    settings->setFlat(true);
    settings->setFocusPolicy(Qt::NoFocus);
    settings->setFixedSize(44, 44);
    settings->setIcon(SquareArt::imageNamed(QStringLiteral("pxw_nav_more_nor")));
    settings->setIconSize(QSize(24, 24));
    connect(settings, &QPushButton::clicked, this, &JNSquareController::naviRightButtonClicked);
    m_settingsButton = settings;
    setRightBarButtonItem(settings);

    const int segmentWidth = MainScreen::width() / 5;
    auto *segment = new SquareSegmentedControl({localized("sns_home_found"), localized("sns_home_my")}, segmentWidth);
    connect(segment, &SquareSegmentedControl::valueChanged, this, &JNSquareController::segmentedChange);
    m_segment = segment;
    // A child of the segment, so its position is in the segment's coordinates and it travels with
    // the control in the title bar.
    auto *pot = new QLabel(segment);
    pot->setObjectName(QStringLiteral("potView"));
    const QPixmap potImage = SquareArt::imageNamed(QStringLiteral("pxw_pot"));
    pot->setPixmap(potImage);
    pot->resize(potImage.size());
    // Position 0 matches the pager, which starts on the discover page.
    const QPoint centre = potCentre(segment->width(), 0);
    // move() sets the top left corner, so half the picture's size is taken off to put its middle
    // on the centre.
    pot->move(centre - QPoint(pot->width() / 2, pot->height() / 2));
    m_potView = pot;
    setNavigationTitleView(segment);
}

void JNSquareController::setupDiscoverAndMineView()
{
    const int w = MainScreen::width();
    const int h = MainScreen::height();
    auto *pager = new CommunityScrollView(contentView());
    pager->setObjectName(QStringLiteral("discoverAndMineView"));
    pager->setGeometry(0, 0, w, h - 64);
    // Twice the width of the view makes two pages side by side: at a width of 320 the content is
    // 640 wide and the second page starts at 320.
    pager->setContentSize(QSizeF(2.0 * w, h - 64));
    pager->setPagingEnabled(true);
    // Both a drag and the animation started by segmentedChange() are followed through this signal,
    // so the indicator and the selected segment are updated in one place.
    connect(pager, &CommunityScrollView::didScroll, this, &JNSquareController::pagerDidScroll);
    pager->show();
    m_discoverAndMineView = pager;
    // Needs m_discoverAndMineView, which is why that is assigned first: the discover page is
    // created inside the pager's content.
    setupDiscoverView();
    // The mine page lies beside the discover page, out of sight at launch:
    // it is built once the first picture is on screen.
    FirstFrame::run(this, [this] { setupMineView(); });
}

void JNSquareController::setupDiscoverView()
{
    const int w = MainScreen::width();
    const int h = MainScreen::height();
    auto *discover = new CommunityScrollView(m_discoverAndMineView->contentView());
    discover->setObjectName(QStringLiteral("discoverView"));
    discover->setGeometry(0, 0, w, h - 64);
    discover->setContentSize(QSizeF(w, h - 64));
    discover->show();
    m_discoverView = discover;
}

void JNSquareController::setupMineView()
{
    const int w = MainScreen::width();
    const int h = MainScreen::height();
    auto *mine = new QWidget(m_discoverAndMineView->contentView());
    mine->setObjectName(QStringLiteral("mineView"));
    // An x of w makes this the second page of the pager.
    mine->setGeometry(w, 0, w, h - 64 - 48);
    mine->setAutoFillBackground(true);
    QPalette grey = mine->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    mine->setPalette(grey);

    auto *background = new QLabel(mine);
    background->setObjectName(QStringLiteral("mineBackground"));
    // Taller than the page itself; the part below the page's lower edge is clipped by the parent.
    background->setGeometry(0, 0, w, h);
    background->setPixmap(SquareArt::imageNamed(QStringLiteral("mine_background.jpg"), QSize(w, h)));

    auto *table = new QWidget(mine);
    table->setObjectName(QStringLiteral("mineTable"));
    // Room for six rows of 44. With a single entry the spacer and that row take 88, and the
    // stretch added after the loop absorbs the remaining 176, keeping the rows at the top.
    table->setGeometry(0, 180, w, 264);
    auto *rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QStringList texts = mineArray();
    // Row 0 is an empty spacer row; then one row per entry.
    for (int row = 0; row <= texts.size(); ++row) {
        auto *cell = new QPushButton(table);
        cell->setObjectName(QStringLiteral("mineRow%1").arg(row));
        cell->setFixedHeight(44);
        cell->setFlat(true);
        cell->setFocusPolicy(Qt::NoFocus);
        cell->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        if (row > 0) {
            // A label, not the button's title: "&" in a text is no shortcut mark.
            auto *text = new QLabel(texts.at(row - 1), cell);
            text->setObjectName(QStringLiteral("mineRowText"));
            text->setTextFormat(Qt::PlainText);
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
            text->setStyleSheet(QStringLiteral("color: white; font-size: 17px; background: transparent;"));
            text->setGeometry(15, 0, w - 50, 44);
            auto *disclosure = new QLabel(QStringLiteral("\u203A"), cell);
            disclosure->setObjectName(QStringLiteral("mineRowDisclosure"));
            disclosure->setAttribute(Qt::WA_TransparentForMouseEvents);
            disclosure->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200); font-size: 24px;"));
            disclosure->setGeometry(w - 28, 0, 20, 44);
        }
        // The number passed on counts the spacer, so the entry at texts[0] arrives as row 1. A
        // click on the spacer is reported too, as row 0.
        connect(cell, &QPushButton::clicked, this, [this, row] { tableViewDidSelectRow(row); });
        rows->addWidget(cell);
    }
    rows->addStretch(1);
    m_mineTable = table;
    // Built after the first paint, when the pager is on screen already.
    mine->show();
}

QStringList JNSquareController::mineArray()
{
    // Localized on first use and kept for the life of the screen.
    if (m_mineArray.isEmpty())
        m_mineArray = QStringList{localized("sns_content_personal")};
    return m_mineArray;
}

void JNSquareController::setupNewView()
{
    // The pager comes first because the later steps work on a screen that already has its pages.
    // The segment is made afterwards in setupHeaderView(), so until then pagerDidScroll() returns
    // early.
    setupDiscoverAndMineView();
    setupFootView();
    // The cache first, whatever the network: drawn before the first paint.
    getCacheModel([this](std::shared_ptr<JNFirstSquareProperties> model) { cacheAnswered(std::move(model)); });
    setupHeaderView();
    listenForNetwork();
}

void JNSquareController::segmentedChange(int index)
{
    if (!m_discoverAndMineView)
        return;
    // Index 1 is the page one screen width to the right; other values lead back to the discover
    // page.
    const double x = index == 1 ? MainScreen::width() : 0;
    m_discoverAndMineView->setContentOffsetAnimated(QPointF(x, 0), kPageAnimationMs);
}

void JNSquareController::pagerDidScroll()
{
    // The pager exists before the segment does, so a scroll signal can arrive with nothing to
    // update yet.
    if (!m_discoverAndMineView || !m_segment)
        return;
    const double w = MainScreen::width();
    const double x = m_discoverAndMineView->contentOffset().x();
    if (m_potView) {
        // x / w is the page position: an offset of 160 on a width of 320 gives 0.5, which puts the
        // indicator midway between the segments.
        const QPoint centre = potCentre(m_segment->width(), x / w);
        m_potView->move(centre - QPoint(m_potView->width() / 2, m_potView->height() / 2));
    }
    // The segment switches once more than half of the next page shows. At a width of 320 an offset
    // of 160 still selects 0, and 161 selects 1.
    m_segment->setSelectedSegmentIndex(x > w / 2 ? 1 : 0);
}

void JNSquareController::restButton(QWidget *button)
{
    if (!button)
        return;
    // Disabled for kButtonRestMs, so a quick second tap cannot trigger the button's action again.
    button->setEnabled(false);
    // The button may be destroyed before the time is up. The guard is then null, and the callback
    // does nothing.
    QPointer<QWidget> guard(button);
    Clock::singleShot(kButtonRestMs, button, [guard] {
        if (guard)
            guard->setEnabled(true);
    });
}

// Takes over the screen it is given: it is either pushed or, without a navigation controller,
// deleted. Callers should not use the pointer afterwards. Null is accepted, so the result of a
// failed creation can be passed straight in.
void JNSquareController::push(ViewController *screen)
{
    if (!screen)
        return;
    if (NavigationController *nav = navigationController())
        nav->pushViewController(screen, true);
    else
        screen->deleteLater();
}
