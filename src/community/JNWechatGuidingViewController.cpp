/*
 * Lays the guide out as pages side by side in the base screen's scroll view and moves between them
 * by mouse drag. The event filter on the viewport turns a drag into scroll bar values, and on
 * release settleOnPage snaps to a page boundary. The page dots never talk to the drag code: they
 * follow the scroll bar's valueChanged signal, so the snap updates them as well. The close button
 * and the last page's button both end in dismiss, which brings back the navigation bar that
 * viewDidLoad hid.
 */
#include "JNWechatGuidingViewController.h"

#include "ADPageControl.h"
#include "CommunityArt.h"
#include "JNSettingViewController.h"
#include "MainScreen.h"
#include "NavigationController.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace {
QPushButton *pictureButton(QWidget *parent, const QString &name, const QString &image, const QRect &frame)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setGeometry(frame);
    const QPixmap picture = CommunityArt::imageNamed(image);
    button->setIcon(QIcon(picture));
    // The size in device-independent points divides out the pixel ratio, so a 2x picture of 160 x
    // 140 pixels counts as 80 x 70. A picture smaller than the frame keeps its own size; a larger
    // one is limited to the frame.
    button->setIconSize(picture.deviceIndependentSize().toSize().boundedTo(frame.size()));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    button->show();
    return button;
}
} // namespace

JNWechatGuidingViewController::JNWechatGuidingViewController(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("wechatGuide"));
}

void JNWechatGuidingViewController::viewDidLoad()
{
    const int w = MainScreen::width();
    const int h = MainScreen::height();
    // The background lies under the base screen's scroll view.
    auto *background = new QLabel(this);
    background->setObjectName(QStringLiteral("background"));
    background->setPixmap(CommunityArt::imageNamed(QStringLiteral("wechat_bg1")));
    background->setScaledContents(true);
    background->setGeometry(0, 0, w, h);
    // Qt stacks later siblings above earlier ones, so the label has to exist before the base adds
    // its own widgets.
    JNFatherViewController::viewDidLoad();
    // The base screen paints black; here the background shows through.
    setAutoFillBackground(false);
    m_closeButton =
        pictureButton(this, QStringLiteral("closeButton"), QStringLiteral("pxw_close"), QRect(-6, 0, 80, 70));
    connect(m_closeButton, &QPushButton::clicked, this, &JNWechatGuidingViewController::dismiss);

    // The bar stays hidden while the guide is open; dismiss shows it again.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true, true);

    QScrollArea *scroll = scrolleView();
    // One screen width for each page: on a screen 320 wide the content is 960 wide.
    contentView()->resize(w * kPages, h);
    // Labels ignore mouse presses, so a press on a page's picture travels up to the viewport and
    // reaches the filter. The finish button takes its own presses, so no drag starts there.
    scroll->viewport()->installEventFilter(this);
    connect(scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &JNWechatGuidingViewController::scrollViewDidScroll);

    setupPageControl();
    setupViewWithPageNumberImageWithBtnImage(1, QStringLiteral("pxw_step_one_scan_ios"), QString());
    setupViewWithPageNumberImageWithBtnImage(2, QStringLiteral("pxw_step_two_ablum"), QString());
    setupViewWithPageNumberImageWithBtnImage(3, QStringLiteral("pxw_step_three_public"),
                                             QStringLiteral("pxw_iknew_btn"));
    // Both are children of the screen, not of the pages, so they stay put while the pages slide
    // beneath them.
    m_closeButton->raise();
    m_pageControl->raise();
}

void JNWechatGuidingViewController::setupPageControl()
{
    auto *control = new ADPageControl(this);
    control->setNumberOfPages(kPages);
    control->setCurrentPageIndicatorTintColor(QColor(228, 0, 59));
    control->setPageIndicatorTintColor(Qt::white);
    const QSize size = control->sizeHint();
    // The size hint is read after the page count is set, so that it can depend on it. The dots are
    // centred 130 below the middle: on a screen 568 high their centre is at 414.
    control->setGeometry((MainScreen::width() - size.width()) / 2, MainScreen::height() / 2 + 130 - size.height() / 2,
                         size.width(), size.height());
    control->show();
    m_pageControl = control;
}

// Page n starts at (n - 1) screen widths, so page 3 lies at x = 640 on a 320 wide screen. The
// picture keeps its natural size in the middle; one larger than the screen gets negative offsets
// and is cut evenly on both sides.
void JNWechatGuidingViewController::setupViewWithPageNumberImageWithBtnImage(int pageNumber, const QString &image,
                                                                             const QString &buttonImage)
{
    const int w = MainScreen::width();
    const int h = MainScreen::height();
    auto *page = new QWidget(contentView());
    page->setObjectName(QStringLiteral("page%1").arg(pageNumber));
    page->setGeometry((pageNumber - 1) * w, 0, w, h);
    auto *picture = new QLabel(page);
    picture->setObjectName(QStringLiteral("pageImage"));
    const QPixmap pixmap = CommunityArt::imageNamed(image);
    picture->setPixmap(pixmap);
    const QSize size = pixmap.deviceIndependentSize().toSize();
    picture->setGeometry((w - size.width()) / 2, (h - size.height()) / 2, size.width(), size.height());
    if (!buttonImage.isEmpty()) {
        m_finishButton = pictureButton(page, QStringLiteral("finishButton"), buttonImage,
                                       QRect((w - 144) / 2, h / 2 + 210 - 18, 144, 36));
        connect(m_finishButton, &QPushButton::clicked, this, &JNWechatGuidingViewController::dismiss);
    }
    page->show();
}

int JNWechatGuidingViewController::contentOffsetX() const
{
    return scrolleView()->horizontalScrollBar()->value();
}

void JNWechatGuidingViewController::scrollViewDidScroll()
{
    // The scroll signal is connected before the dots are made, so an early change of value can
    // arrive without them.
    if (!m_pageControl)
        return;
    // Halves round up: half way to page 2 shows page 2.
    m_pageControl->setCurrentPage(int(std::floor(double(contentOffsetX()) / MainScreen::width() + 0.5)));
}

// Rounds as scrollViewDidScroll does and limits the page to those that exist: on a 320 wide screen
// an offset of 500 gives page index 2, offset 640. The jump is immediate, without animation.
void JNWechatGuidingViewController::settleOnPage()
{
    QScrollBar *bar = scrolleView()->horizontalScrollBar();
    const int w = MainScreen::width();
    const int page = qBound(0, int(std::floor(double(bar->value()) / w + 0.5)), kPages - 1);
    bar->setValue(page * w);
}

bool JNWechatGuidingViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Paging under the finger: the pages follow a drag and settle on the
    // nearest page when it ends.
    if (scrolleView() && watched == scrolleView()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_dragging = true;
                // Global coordinates are used because they do not shift with the content being
                // dragged.
                m_pressX = int(mouse->globalPosition().x());
                m_pressOffset = contentOffsetX();
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                auto *mouse = static_cast<QMouseEvent *>(event);
                // Computed from the press, not from the last move, so no error builds up when the
                // bar stops at an end. Pressed at x 200 with offset 320, a finger now at 150 gives
                // 370.
                scrolleView()->horizontalScrollBar()->setValue(m_pressOffset + m_pressX -
                                                               int(mouse->globalPosition().x()));
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_dragging = false;
                settleOnPage();
            }
            break;
        default:
            break;
        }
    }
    // The event is passed on even when it moved the pages, so the base class still sees it.
    return JNFatherViewController::eventFilter(watched, event);
}

// Pops to the first settings screen found from the start of the stack, which also removes the
// screens between it and the guide. With no such screen the call changes nothing.
void JNWechatGuidingViewController::dismiss()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    for (ViewController *screen : nav->viewControllers()) {
        if (qobject_cast<JNSettingViewController *>(screen)) {
            nav->setNavigationBarHiddenAnimated(false, false);
            nav->popToViewControllerAnimated(screen, true);
            return;
        }
    }
}
