/*
 * Runs a picture carousel that advances by itself. setCarousel builds the strip, then the dots,
 * then starts the timer; each timeout calls nextPage, which only moves the strip. The strip's
 * didScroll signal leads to scrollViewDidScroll, which works out the page, updates the dots and
 * restarts the timer, so automatic moves and those by hand take the same path. Taps go from a
 * page's button to the delegate.
 */
#include "ADScrollPagingView.h"

#include "ADPageControl.h"
#include "Clock.h"
#include "CommunityArt.h"
#include "CommunityScrollView.h"
#include "FirstFrame.h"
#include "MainScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {
// A page's tap area under its picture: it draws nothing, without a style
// sheet to say so (a sheet is parsed and polished for each page).
class PageButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override {}
};
} // namespace

ADScrollPagingView::ADScrollPagingView(QWidget *parent) : QWidget(parent), m_timer(new ClockTimer(this))
{
    setObjectName(QStringLiteral("carousel"));
    m_timer->setInterval(kAdvanceMs);
    connect(m_timer, &ClockTimer::timeout, this, &ADScrollPagingView::nextPage);
}

ADScrollPagingView::~ADScrollPagingView() = default;

void ADScrollPagingView::setCarousel(const QVariantList &pictures)
{
    // Stored first, because both setup steps and the pages added later read it. The setup steps
    // create new child widgets without removing earlier ones, which is why this is called once per
    // carousel.
    m_pictures = pictures;
    setupScrollView();
    setupPageControl();
    m_timer->start();
}

bool ADScrollPagingView::isTimerRunning() const
{
    return m_timer->isActive();
}

void ADScrollPagingView::setupScrollView()
{
    m_imageViews.clear();
    auto *strip = new CommunityScrollView(this);
    strip->setObjectName(QStringLiteral("carouselStrip"));
    strip->setGeometry(rect());
    connect(strip, &CommunityScrollView::didScroll, this, &ADScrollPagingView::scrollViewDidScroll);
    m_scrollView = strip;

    // Adds the first page at once, or none when the list is empty.
    for (int i = 0; i < qMin<qsizetype>(1, m_pictures.size()); ++i)
        addPage(i);
    // The pages out of sight come once the application's first picture is on screen.
    FirstFrame::run(this, [this] {
        // Starts at the number of pages already made, so no page is added twice.
        for (int i = int(m_imageViews.size()); i < m_pictures.size(); ++i)
            addPage(i);
    });
    // The width counts all the pages, including those still to be added.
    strip->setContentSize(QSizeF(double(m_pictures.size()) * width(), 0));
    strip->setPagingEnabled(true);
    strip->show();
}

void ADScrollPagingView::addPage(int i)
{
    const QRect frame(i * width(), 0, width(), height());
    auto *button = new PageButton(m_scrollView->contentView());
    button->setObjectName(QStringLiteral("carouselPage%1").arg(i));
    button->setProperty("tag", i);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(frame);
    connect(button, &QPushButton::clicked, this, [this, button] { onButtonTapped(button); });
    button->show();

    // Over the button, letting its taps through.
    auto *image = new QLabel(m_scrollView->contentView());
    image->setObjectName(QStringLiteral("carouselImage%1").arg(i));
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->setScaledContents(true);
    image->setGeometry(frame);
    // Appended in page order, so an entry's position is its page number and the list's size tells
    // where the later pages continue.
    m_imageViews << image;
    const QString url = m_pictures.at(i).toMap().value(QStringLiteral("thumbnailUrl")).toString();
    // The colon in this picture name is the full-width character; an ASCII colon would make it a
    // different name.
    CommunityArt::setImageAfterFirstFrame(image, QUrl(url),
                                          CommunityArt::imageNamed(QStringLiteral("16：1"), frame.size()));
    image->show();
}

void ADScrollPagingView::setupPageControl()
{
    auto *dots = new ADPageControl(this);
    const int n = int(m_pictures.size());
    dots->setNumberOfPages(n);
    dots->setCurrentPageIndicatorTintColor(Qt::white);
    dots->setPageIndicatorTintColor(QColor(150, 150, 150));
    // setNumberOfPages has already resized the dots, so their centre is known here. With four
    // pages in a 375-wide view the centre goes to x 339 and the 64-wide row spans 308 to 372, near
    // the right edge.
    dots->move(QPoint(width() - 9 * n, height() - 15) - dots->rect().center());
    dots->show();
    dots->raise();
    m_pageControl = dots;
}

void ADScrollPagingView::nextPage()
{
    if (!m_scrollView)
        return;
    const double w = width();
    double x = m_scrollView->contentOffset().x() + w;
    // With three pages 320 wide the last offset is 640; the next step would be 960, so it returns
    // to 0. A single page, or none, gives 0 at once.
    if (x > (double(m_pictures.size()) - 1) * m_scrollView->width())
        x = 0;
    m_scrollView->setContentOffset(QPointF(x, 0), true);
}

void ADScrollPagingView::scrollViewDidScroll()
{
    // Covers a scroll reported while setupScrollView has not yet stored the strip. The dots are
    // tested separately below because they are created after it.
    if (!m_scrollView)
        return;
    // Adding 0.5 before the cut rounds to the nearest page: at a width of 320, offset 150 is page
    // 0 and 170 is page 1. This relies on the carousel being as wide as the main screen.
    m_currentPage = qint64(m_scrollView->contentOffset().x() / MainScreen::width() + 0.5);
    restartTimer();
    if (m_pageControl)
        m_pageControl->setCurrentPage(int(m_currentPage));
}

void ADScrollPagingView::restartTimer()
{
    m_timer->stop();
    m_timer->start();
}

void ADScrollPagingView::onButtonTapped(QAbstractButton *button)
{
    // Without a delegate the tap is dropped.
    if (ADScrollPagingViewDelegate *delegate = m_delegate.get())
        delegate->scrollPagingViewWithButtons(button);
}
