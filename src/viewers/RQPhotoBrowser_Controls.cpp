// The browser's chrome: the red bar with its back button, title and right
// item, the bottom toolbar, showing and hiding them with the hiding timer, the
// switch to the thumbnail grid and back, and Done.
#include "RQPhotoBrowser.h"

#include "ImageAssets.h"

#include "Clock.h"
#include "Localization.h"
#include "NavigationController.h"
#include "RQCaptionView.h"
#include "RQGridViewController.h"
#include "RQScrollView.h"
#include "ViewerAnimation.h"
#include "ViewerArt.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <climits>

namespace {
// Distance in pixels that the toolbar and captions move down while they fade out, and up from when
// they fade in.
constexpr int kSlideOffset = 20;
const QColor kBarRed(206, 67, 49);

// The name is more than a label: setUpBarItems records it in m_toolbarItemNames. A null icon gives
// a button with text alone, as for Done.
QPushButton *barButton(QWidget *parent, const QString &name, const QPixmap &icon, const QString &text = QString())
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    if (!icon.isNull()) {
        button->setIcon(icon);
        button->setIconSize(icon.size());
    }
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; background: transparent; "
                                         "font-size: 17px; padding: 0 6px; } QPushButton:disabled { color: "
                                         "rgba(255,255,255,90); } QPushButton:pressed { color: rgb(240,190,180); }"));
    button->setMinimumHeight(44);
    return button;
}

QPixmap actionIcon()
{
    // The system's share mark: a box with an arrow out of its top.
    QPixmap pixmap(22, 26);
    // A new pixmap's content is undefined until filled, so this must come before the painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(11, 2), QPointF(11, 16));
    p.drawLine(QPointF(6, 7), QPointF(11, 2));
    p.drawLine(QPointF(16, 7), QPointF(11, 2));
    // The outline runs from x 7 round to x 15 and leaves the top open between them, where the
    // arrow's shaft passes at x 11.
    p.drawPolyline(
        QPolygonF({QPointF(7, 10), QPointF(2, 10), QPointF(2, 24), QPointF(20, 24), QPointF(20, 10), QPointF(15, 10)}));
    return pixmap;
}
} // namespace

QImage RQPhotoBrowser::createImageWithColor(const QColor &color)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Also the height of the red bar: it reaches up behind the status bar, and layoutBars places its
// items below kStatusBarHeight.
int RQPhotoBrowser::navigationBarBottom() const
{
    return kStatusBarHeight + kNavigationBarHeight;
}

// Makes the widgets once; setUpBarItems then decides which of them show and where. This has to run
// first, since that method uses the toolbar's layout and the back button without a check.
void RQPhotoBrowser::createBars()
{
    // Created before the bars: a later sibling lies above an earlier one, so the bars cover the
    // pages.
    m_pagingScrollView = makePagingScrollView();
    m_pagingScrollView->setGeometry(frameForPagingScrollView());
    m_pagingScrollView->setContentSize(QSizeF(contentSizeForPagingScrollView()));
    m_pagingScrollView->show();

    // The red bar lies over the pages, so a hidden bar leaves the picture whole.
    m_navigationBar = new QWidget(this);
    m_navigationBar->setObjectName(QStringLiteral("photoBrowserNavigationBar"));
    m_navigationBar->setAttribute(Qt::WA_StyledBackground, true);
    // The rule is tied to the object's name so that the red does not pass on to the buttons and
    // the title inside the bar.
    m_navigationBar->setStyleSheet(
        QStringLiteral("#photoBrowserNavigationBar { background: %1; }").arg(kBarRed.name()));
    // The platform's chevron, kept off the screen's edge, and the title of the screen below.
    m_backButton = barButton(m_navigationBar, QStringLiteral("photoBrowserBackButton"),
                             ImageAssets::imageNamed(QStringLiteral("btn_back_normal")));
    // Added after the button's general rules, so this padding wins over theirs; replacing the
    // sheet instead would lose the colours and the missing border.
    m_backButton->setStyleSheet(
        m_backButton->styleSheet() +
        QStringLiteral(" QPushButton { padding: 0 6px 0 %1px; text-align: left; }").arg(kBarSideMargin));
    connect(m_backButton, &QPushButton::clicked, this, [this] {
        if (NavigationController *nav = navigationController())
            nav->popViewControllerAnimated(true);
    });
    m_titleLabel = new QLabel(m_navigationBar);
    m_titleLabel->setObjectName(QStringLiteral("photoBrowserTitle"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setStyleSheet(
        QStringLiteral("color: white; font-size: 17px; font-weight: bold; background: transparent;"));
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents, true);

    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("photoBrowserToolbar"));
    m_toolbar->setAttribute(Qt::WA_StyledBackground, true);
    // The black translucent bar style.
    m_toolbar->setStyleSheet(QStringLiteral("#photoBrowserToolbar { background: rgba(0, 0, 0, 150); }"));
    // setUpBarItems casts the toolbar's layout to this type without a check, so the two must
    // change together.
    auto *layout = new QHBoxLayout(m_toolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar->hide();

    // The arrows exist only if they were asked for before this point. Elsewhere a null pointer
    // stands for a browser without them.
    if (m_displayNavArrows) {
        m_previousButton = barButton(
            m_toolbar, QStringLiteral("previousButton"),
            ViewerArt::imageNamed(QStringLiteral("RQPhotoBrowser.bundle/images/UIBarButtonItemArrowOutlineLeft.png")));
        m_nextButton = barButton(
            m_toolbar, QStringLiteral("nextButton"),
            ViewerArt::imageNamed(QStringLiteral("RQPhotoBrowser.bundle/images/UIBarButtonItemArrowOutlineRight.png")));
        connect(m_previousButton, &QPushButton::clicked, this, [this] { gotoPreviousPage(); });
        connect(m_nextButton, &QPushButton::clicked, this, [this] { gotoNextPage(); });
    }
    if (m_displayActionButton) {
        // The browser is the parent for now and the button stays hidden, because setUpBarItems
        // chooses between the toolbar and the red bar.
        m_actionButton = barButton(this, QStringLiteral("actionButton"), actionIcon());
        m_actionButton->hide();
        connect(m_actionButton, &QPushButton::clicked, this, [this] { actionButtonPressed(); });
    }
}

// Can be called again: it empties the toolbar's layout and fills it anew from the options and the
// number of photos, while the buttons made earlier are used again.
void RQPhotoBrowser::setUpBarItems()
{
    const quint64 n = numberOfPhotos();
    // Done on a browser that opens a stack of its own; else the screen below's back.
    if (isFirstScreenOfStack() && navigationController()) {
        // Created on the first call only; otherwise each call would add another button and
        // connection.
        if (!m_doneButton) {
            m_doneButton = barButton(m_navigationBar, QStringLiteral("doneButton"), QPixmap(), localized("Done"));
            connect(m_doneButton, &QPushButton::clicked, this, [this] { doneButtonPressed(); });
        }
        setRightBarItem(m_doneButton);
        m_backButton->hide();
    } else {
        updateBackButton();
    }

    auto *layout = static_cast<QHBoxLayout *>(m_toolbar->layout());
    // Deleting a layout item does not delete the widget it held, so the buttons survive and can be
    // added again below.
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
    m_toolbarItemNames.clear();
    // Each of these helpers adds to the layout and to m_toolbarItemNames together; the test for an
    // empty toolbar further down reads only the names.
    auto fixed = [&] {
        layout->addSpacing(32);
        m_toolbarItemNames << QStringLiteral("fixed");
    };
    auto flexible = [&] {
        layout->addStretch(1);
        m_toolbarItemNames << QStringLiteral("flexible");
    };
    auto button = [&](QPushButton *b) {
        // The action button may come from another parent, and changing the parent hides a widget,
        // hence the show after it.
        b->setParent(m_toolbar);
        layout->addWidget(b);
        b->show();
        m_toolbarItemNames << b->objectName();
    };
    bool hasButton = false;
    if (m_enableGrid) {
        if (!m_gridButton) {
            m_gridButton = barButton(
                m_toolbar, QStringLiteral("gridButton"),
                ViewerArt::imageNamed(QStringLiteral("RQPhotoBrowser.bundle/images/UIBarButtonItemGrid.png")));
            connect(m_gridButton, &QPushButton::clicked, this, [this] { showGridAnimated(); });
        }
        button(m_gridButton);
        hasButton = true;
    } else {
        fixed();
    }
    // With one photo there is nowhere to go, so the arrows are left out. With grid, arrows and
    // action button the row reads: grid, stretch, previous, stretch, next, stretch, action.
    if (m_previousButton && m_nextButton && n > 1) {
        flexible();
        button(m_previousButton);
        flexible();
        button(m_nextButton);
        flexible();
        hasButton = true;
    } else {
        flexible();
        // Out of the layout, the arrows are still children of the toolbar and would stay drawn at
        // their last place.
        if (m_previousButton)
            m_previousButton->hide();
        if (m_nextButton)
            m_nextButton->hide();
    }
    // The action button joins the toolbar when another button is there already or the right side
    // of the red bar is taken. If neither holds, it goes to the right side, so that no toolbar is
    // needed for it alone.
    if (m_actionButton && (hasButton || m_rightBarItem)) {
        button(m_actionButton);
    } else {
        if (m_actionButton)
            setRightBarItem(m_actionButton);
        fixed();
    }
    // For example, no grid and a single photo leave fixed, flexible, fixed: nothing to tap, so the
    // toolbar stays out of view.
    const bool onlySpaces = std::all_of(m_toolbarItemNames.cbegin(), m_toolbarItemNames.cend(), [](const QString &s) {
        return s == QLatin1String("fixed") || s == QLatin1String("flexible");
    });
    m_toolbarInView = !onlySpaces;
    // The toolbar needs both something to show and controls that are not hidden; the limit of 0.01
    // is the one setControlAlpha uses.
    m_toolbar->setVisible(m_toolbarInView && m_toolbarAlpha > 0.01);
    layoutBars();
}

void RQPhotoBrowser::updateBackButton()
{
    // With Done in place the back button stays hidden, so it must not be shown again here.
    if (m_doneButton && m_rightBarItem == m_doneButton)
        return;
    // The screen below gives the back title.
    QString backTitle;
    if (NavigationController *nav = navigationController()) {
        const QList<ViewController *> stack = nav->viewControllers();
        const qsizetype at = stack.indexOf(this);
        // Position 0 has no screen below and -1 means the browser is not on this stack; both leave
        // the title empty.
        if (at > 0)
            backTitle = stack.at(at - 1)->title();
    }
    // Kept whole, because layoutBars decides anew at each width whether it fits.
    m_backTitle = backTitle;
    m_backButton->show();
    layoutBars();
}

void RQPhotoBrowser::setRightBarItem(QWidget *item)
{
    if (m_rightBarItem == item)
        return;
    // The old item is hidden and handed to the browser, not deleted, so it can return later, as
    // the action button does when the grid closes.
    if (m_rightBarItem) {
        m_rightBarItem->hide();
        m_rightBarItem->setParent(this);
        m_rightBarItem->hide();
    }
    m_rightBarItem = item;
    if (item) {
        // Changing the parent hides the widget, so it has to be shown again.
        item->setParent(m_navigationBar);
        item->show();
    }
    layoutBars();
}

QRect RQPhotoBrowser::frameForToolbar() const
{
    // Wider than high means the lower bar: 480 by 320 gives a toolbar of 32 at y 288, and 320 by
    // 480 one of 44 at y 436.
    const int height = width() > this->height() ? 32 : 44;
    return QRect(0, this->height() - height, width(), height);
}

void RQPhotoBrowser::layoutBars()
{
    // Reached through setters that may run before createBars; there is nothing to place yet.
    if (!m_navigationBar)
        return;
    const int w = width();
    m_navigationBar->setGeometry(0, 0, w, navigationBarBottom());
    const int barTop = kStatusBarHeight;
    int left = 0;
    // isVisibleTo asks whether the button would show along with its bar, so the answer is right
    // even before the window is on screen.
    if (m_backButton->isVisibleTo(m_navigationBar)) {
        // The title stays centred: the back item gets the room beside it, with the screen
        // below's title when that fits whole, else "Back", else the chevron alone.
        const QFontMetrics titleMetrics(m_titleLabel->font());
        // Half of what the title leaves, less a gap of 8: at width 320 a title 100 wide leaves
        // (320 - 100) / 2 - 8 = 102.
        const int room = (w - titleMetrics.horizontalAdvance(m_titleLabel->text())) / 2 - 8;
        for (const QString &text : {m_backTitle, localized("Back"), QString()}) {
            m_backButton->setText(text);
            // The size hint follows the text just set, so each candidate is measured as it would
            // show. The empty text is accepted without measuring, which ends the search.
            if (text.isEmpty() || m_backButton->sizeHint().width() <= room)
                break;
        }
        const int backWidth = qMax(kMinimumTarget, m_backButton->sizeHint().width());
        m_backButton->setGeometry(left, barTop, backWidth, kNavigationBarHeight);
        left += backWidth;
    }
    int right = w - kBarSideMargin;
    if (m_rightBarItem) {
        QSize size = m_rightBarItem->size();
        // Buttons get the width they need, with a minimum that is easy to tap. The round download
        // count and widgets that are not buttons keep their own size.
        if (qobject_cast<QPushButton *>(m_rightBarItem) && m_rightBarItem != m_buttonLoad)
            size = QSize(qMax(kMinimumTarget, m_rightBarItem->sizeHint().width()), kNavigationBarHeight);
        right -= size.width();
        m_rightBarItem->setGeometry(right, barTop + (kNavigationBarHeight - size.height()) / 2, size.width(),
                                    size.height());
    }
    // The title stays centred on the bar, narrowed as the side items need.
    const int side = qMax(left, w - right) + 4;
    m_titleLabel->setGeometry(side, barTop, qMax(0, w - 2 * side), kNavigationBarHeight);
    m_navigationBar->raise();
    if (m_toolbar) {
        m_toolbar->setGeometry(frameForToolbar());
        m_toolbar->raise();
    }
    // The camera pages' bar stays along the bottom whatever the window's size.
    if (m_editView) {
        m_editView->setGeometry(0, height() - kEditViewHeight, w, kEditViewHeight);
        // Raised last, so it lies over the toolbar where both meet at the bottom.
        m_editView->raise();
    }
}

// Brings the title and the state of the buttons in line with the current page or the open grid. It
// has to follow a change of m_currentPageIndex or m_gridController, since it reads both.
void RQPhotoBrowser::updateNavigation()
{
    const quint64 n = numberOfPhotos();
    const quint64 i = m_currentPageIndex;
    QString title;
    if (m_gridController) {
        if (m_gridController->selectionMode())
            title = localized("Select Photos");
        else
            title = QStringLiteral("%1 %2").arg(n).arg(localized(n == 1 ? "photo" : "photos"));
    } else if (n > 1) {
        // The data source's title is used even when it is an empty text; only nullopt leads to the
        // count. Index 2 of 12 photos then shows as 3 of 12, joined by the localized slash. A
        // single photo gets no title outside the grid.
        std::optional<QString> given;
        if (RQPhotoBrowserDelegate *source = delegate())
            given = source->photoBrowserTitleForPhotoAtIndex(this, i);
        title = given ? *given : QStringLiteral("%1 %2 %3").arg(i + 1).arg(localized("/")).arg(n);
    }
    if (m_titleLabel)
        m_titleLabel->setText(title);
    setTitle(title);
    // A longer title can leave the back item less room.
    layoutBars();
    if (m_previousButton)
        m_previousButton->setEnabled(i > 0);
    // n is unsigned, so n - 1 would wrap to a huge number with no photos; the test for n > 0 must
    // come first.
    if (m_nextButton)
        m_nextButton->setEnabled(n > 0 && i < n - 1);
    if (m_actionButton) {
        // The button stays disabled until the page has its picture, as there is nothing to act on
        // before.
        RQPhotoPtr photo = photoAtIndex(i);
        m_actionButton->setEnabled(photo && !photo->underlyingImage().isNull());
    }
}

// ---- The stack's bar ----

void RQPhotoBrowser::storePreviousNavBarAppearance()
{
    // Tells restorePreviousNavBarAppearance that there is a state to go back to; without it that
    // method does nothing.
    m_didSavePreviousStateOfNavBar = true;
    if (NavigationController *nav = navigationController())
        m_previousNavBarHidden = nav->isNavigationBarHidden();
}

void RQPhotoBrowser::setNavBarAppearance(bool)
{
    // The browser draws its own bar over the pages; the stack's bar would
    // take their height away.
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true, false);
    m_navigationBar->setStyleSheet(QStringLiteral("#photoBrowserNavigationBar { background: %1; }")
                                       .arg(QColor(createImageWithColor(kBarRed).pixel(0, 0)).name()));
}

void RQPhotoBrowser::restorePreviousNavBarAppearance(bool animated)
{
    if (!m_didSavePreviousStateOfNavBar)
        return;
    if (NavigationController *nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(m_previousNavBarHidden, animated);
        nav->navigationBar()->setBarColor(kBarRed, Qt::white);
    }
}

bool RQPhotoBrowser::prefersStatusBarHidden() const
{
    // When the status bar is left alone, its real state is reported, not the one the browser last
    // wished for.
    return m_leaveStatusBarAlone ? StatusBar::isHidden() : m_statusBarShouldBeHidden;
}

// ---- Showing and hiding ----

double RQPhotoBrowser::controlAlpha(QWidget *control) const
{
    // The alpha is kept as a property on the widget. A control that was never faded has none and
    // counts as fully visible.
    if (!control)
        return 1.0;
    const QVariant alpha = control->property("controlAlpha");
    return alpha.isValid() ? alpha.toDouble() : 1.0;
}

void RQPhotoBrowser::setControlAlpha(QWidget *control, double alpha)
{
    if (!control)
        return;
    // Stored at every step, so a fade begun in the middle of another starts from the alpha
    // reached, without a jump.
    control->setProperty("controlAlpha", alpha);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(control->graphicsEffect());
    // The effect is made only when a control first becomes translucent, and switched off again at
    // full alpha, so a plainly visible control is drawn without it.
    if (!effect && alpha < 1.0) {
        effect = new QGraphicsOpacityEffect(control);
        control->setGraphicsEffect(effect);
    }
    if (effect) {
        effect->setOpacity(alpha);
        effect->setEnabled(alpha < 1.0);
    }
    // An invisible control takes no taps: they reach the page under it.
    const bool inView = control != m_toolbar || m_toolbarInView;
    control->setVisible(inView && alpha > 0.01);
}

bool RQPhotoBrowser::areControlsHidden() const
{
    // This is the goal of the last change, not the progress of the fade: m_toolbarAlpha is set
    // before the animation starts. A tap in the middle of hiding therefore brings the controls
    // back.
    return m_toolbarAlpha <= 0.0;
}

// All showing and hiding goes through here: state first, then the list of controls, then one
// animation that moves and fades them. With permanent set, no timer is started to hide them again.
void RQPhotoBrowser::setControlsHiddenAnimatedPermanent(bool hidden, bool animated, bool permanent)
{
    // A request to hide becomes one to show when there are no photos, when the grid is open, or
    // when the controls are meant to stay.
    if (numberOfPhotos() == 0 || m_gridController || m_alwaysShowControls)
        hidden = false;
    // The earlier timer must not fire in the middle of the new change; a fresh one is started at
    // the end if needed.
    cancelControlHiding();
    const int duration = animated ? kControlsAnimationMs : 0;
    if (!m_leaveStatusBarAlone) {
        m_statusBarShouldBeHidden = hidden;
        StatusBar::setHidden(hidden, animated);
    }
    // Read before m_toolbarAlpha takes its new value, since areControlsHidden looks at that field.
    const bool wasHidden = areControlsHidden();
    const double target = hidden ? 0.0 : 1.0;
    m_toolbarAlpha = target;

    // Frames are worked out at each step, so a layout during the fade (the
    // first one at the real size) is not undone by it; only the slide is kept.
    enum Kind { Plain, Toolbar, Caption, SelectionButton };
    struct Control
    {
        // A page can lose its caption or button while the animation runs; the guarded pointer then
        // turns null and the step skips it.
        QPointer<QWidget> widget;
        Kind kind;
        quint64 index;
        double fromAlpha;
        double fromSlide;
        double toSlide;
    };
    // Showing runs the slide from 20 to 0, so halfway the toolbar is 10 pixels below its place;
    // hiding runs it from 0 to 20. Controls that are already visible do not jump down first.
    const double slideIn = (wasHidden && !hidden && animated) ? kSlideOffset : 0;
    const double slideOut = hidden ? kSlideOffset : 0;
    QList<Control> controls;
    auto add = [&](QWidget *w, Kind kind, quint64 index = 0) {
        // Null widgets are left out, so a browser without the camera bar and pages without caption
        // or button need no special case.
        if (w)
            controls.push_back({w, kind, index, controlAlpha(w), slideIn, slideOut});
    };
    add(m_navigationBar, Plain);
    add(m_editView, Plain);
    add(m_toolbar, Toolbar);
    for (RQZoomingScrollView *page : std::as_const(m_visiblePages)) {
        add(page->captionView(), Caption, page->index());
        add(page->selectedButton(), SelectionButton, page->index());
    }
    auto step = [this, controls, target](double t) {
        for (const Control &c : controls) {
            if (!c.widget)
                continue;
            const int slide = qRound(c.fromSlide + (c.toSlide - c.fromSlide) * t);
            if (c.kind == Toolbar) {
                c.widget->setGeometry(frameForToolbar().translated(0, slide));
            } else if (c.kind == Caption) {
                QRect frame = frameForCaptionViewAtIndex(static_cast<RQCaptionView *>(c.widget.data()), c.index);
                // Keeps the horizontal place the control has now and takes only the rest from the
                // computed frame, so the fade does not move it sideways.
                frame.moveLeft(c.widget->x());
                c.widget->setGeometry(frame.translated(0, slide));
            } else if (c.kind == SelectionButton) {
                QRect frame = frameForSelectedButtonAtIndex(static_cast<QPushButton *>(c.widget.data()), c.index);
                frame.moveLeft(c.widget->x());
                c.widget->setGeometry(frame);
            }
            // Each control goes from its own alpha to the common goal: from 0.4 to 1.0, halfway
            // gives 0.7.
            setControlAlpha(c.widget, c.fromAlpha + (target - c.fromAlpha) * t);
        }
    };
    ViewerAnimation::run(this, duration, step);
    if (!permanent)
        hideControlsAfterDelay();
}

void RQPhotoBrowser::cancelControlHiding()
{
    if (m_controlVisibilityTimer) {
        m_controlVisibilityTimer->stop();
        // Deleted later, not at once, because this can run inside the timer's own timeout, by way
        // of hideControls.
        m_controlVisibilityTimer->deleteLater();
        m_controlVisibilityTimer = nullptr;
    }
}

void RQPhotoBrowser::hideControlsAfterDelay()
{
    if (areControlsHidden())
        return;
    // At most one timer is pending, so each call starts the delay from the beginning.
    cancelControlHiding();
    m_controlVisibilityTimer = new ClockTimer(this);
    m_controlVisibilityTimer->setSingleShot(true);
    connect(m_controlVisibilityTimer, &ClockTimer::timeout, this, [this] { hideControls(); });
    // The delay is in seconds: 5 becomes 5000. The timer takes an int, so a longer delay is cut to
    // the largest one instead of turning negative.
    const quint64 ms = m_delayToHideElements * 1000;
    m_controlVisibilityTimer->start(int(qMin<quint64>(ms, quint64(INT_MAX))));
}

void RQPhotoBrowser::hideControls()
{
    setControlsHiddenAnimatedPermanent(true, true, false);
}

void RQPhotoBrowser::toggleControls()
{
    setControlsHiddenAnimatedPermanent(!areControlsHidden(), true, false);
}

// ---- The grid ----

void RQPhotoBrowser::showGrid(bool animated)
{
    // A grid is open already; a second one would replace the pointer to the first.
    if (m_gridController)
        return;
    auto *grid = new RQGridViewController(this);
    // Opens the grid where it was scrolled to when hideGrid last closed it.
    grid->setInitialContentOffset(m_currentGridContentOffset);
    grid->setBrowser(this);
    grid->setSelectionMode(m_displaySelectionButtons);
    // At height 480 the grid normally comes from y 480 below while the pages leave to -480. A
    // browser that started on its grid has it above the pages, so both signs turn.
    const int shift = m_startOnGrid ? -height() : height();
    m_skipNextPagingScrollViewPositioning = true;
    // Set before updateNavigation and setControlsHiddenAnimatedPermanent, which both read it: the
    // first shows the grid's title, the second keeps the controls in view.
    m_gridController = grid;
    grid->loadViewIfNeeded();
    grid->setGeometry(rect().translated(0, shift));
    grid->show();
    // The new grid lies above the earlier widgets, so the red bar has to be brought back over it.
    m_navigationBar->raise();
    // The action button works on a single page, so it leaves the bar while the grid is open and is
    // remembered for hideGrid to put back.
    if (m_actionButton && m_rightBarItem == m_actionButton) {
        m_gridPreviousRightNavItem = m_actionButton;
        setRightBarItem(nullptr);
    } else {
        m_gridPreviousRightNavItem = nullptr;
    }
    updateNavigation();
    setControlsHiddenAnimatedPermanent(false, true, true);
    const QRect gridFrom = grid->geometry();
    const QRect pagerFrom = m_pagingScrollView->geometry();
    const QRect pagerTo = frameForPagingScrollView().translated(0, -shift);
    // The grid can be closed and deleted while it still slides in, so the animation checks that it
    // exists.
    QPointer<RQGridViewController> guard(grid);
    ViewerAnimation::run(this, animated ? kGridAnimationMs : 0, [this, guard, gridFrom, pagerFrom, pagerTo](double t) {
        if (guard)
            guard->move(0, qRound(gridFrom.y() * (1 - t)));
        m_pagingScrollView->move(pagerTo.x(), qRound(pagerFrom.y() + (pagerTo.y() - pagerFrom.y()) * t));
    });
}

void RQPhotoBrowser::hideGrid()
{
    if (!m_gridController)
        return;
    // Kept locally because m_gridController is cleared well before the grid has finished sliding
    // out.
    RQGridViewController *grid = m_gridController;
    m_currentGridContentOffset = grid->collectionView()->contentOffset();
    if (m_gridPreviousRightNavItem && m_gridPreviousRightNavItem == m_actionButton)
        setRightBarItem(m_actionButton);
    // The same place outside the view where showGrid left the pages, worked out again in case the
    // size has changed since.
    const int shift = m_startOnGrid ? height() : -height();
    m_pagingScrollView->setGeometry(frameForPagingScrollView().translated(0, shift));
    // Cleared before updateNavigation so that the page's title returns, and so that the controls
    // may be hidden again afterwards.
    m_gridController = nullptr;
    updateNavigation();
    updateVisiblePageStates();
    const QRect pagerFrom = m_pagingScrollView->geometry();
    // The grid leaves on the side opposite to the one the pages come from.
    const int gridTo = -shift;
    QPointer<RQGridViewController> guard(grid);
    ViewerAnimation::run(
        this, kGridAnimationMs,
        [this, guard, gridTo, pagerFrom](double t) {
            if (guard)
                guard->move(0, qRound(gridTo * t));
            m_pagingScrollView->move(pagerFrom.x(), qRound(pagerFrom.y() * (1 - t)));
        },
        [this, guard] {
            // The grid is told it disappears and is deleted only once it is out of view; until
            // then the slide still needs it.
            if (guard) {
                guard->viewWillDisappear(false);
                guard->hide();
                guard->deleteLater();
            }
            // The grid was opened with the controls kept in view; this call is not permanent, so
            // the hiding timer starts again.
            setControlsHiddenAnimatedPermanent(false, true, false);
        });
}

void RQPhotoBrowser::doneButtonPressed()
{
    // swipeDetected comes here too; a browser without a Done button, such as one pushed over
    // another screen, ignores the swipe.
    if (!m_doneButton)
        return;
    if (m_enableGrid) {
        // Done goes back one level first. Opened on the grid, it returns from a page to the grid;
        // opened on a page, it returns from the grid to the page. Only from the starting view does
        // it leave the browser.
        if (m_startOnGrid && !m_gridController) {
            showGrid(true);
            return;
        }
        if (!m_startOnGrid && m_gridController) {
            hideGrid();
            return;
        }
    }
    RQPhotoBrowserDelegate *source = delegate();
    // True means the data source closes the browser itself; the signal would then ask for a second
    // dismissal.
    if (source && source->photoBrowserDidFinishModalPresentation(this))
        return;
    Q_EMIT dismissRequested();
}

void RQPhotoBrowser::installSwipeToDismiss()
{
    setProperty("acceptsVerticalSwipe", true);
}

void RQPhotoBrowser::swipeDetected()
{
    // The setting is read when the swipe arrives, so it can be changed after
    // installSwipeToDismiss.
    if (m_enableSwipeToDismiss)
        doneButtonPressed();
}
