/*
 * Draws a phone-style bar above a stack of screens and moves between them. Pushes, pops and a
 * replaced stack first put m_stack in its new state and then go through transition(), which runs
 * the screens' hooks, switches the stacked widget, refills the bar and discards removed screens; a
 * replacement that keeps the same top screen skips it. The bar borrows title views and buttons
 * from the top screen and hands them back before taking others. A back press is passed to the top
 * screen and pops nothing here. The stack holds weak pointers, so a screen destroyed elsewhere
 * drops out by itself.
 */
#include "NavigationController.h"

#include "Logging.h"
#include "MainThread.h"

#include "ViewController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

NavigationBar::NavigationBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigationBar"));
    setFixedHeight(44);
    setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    // The back chevron's place, or a screen's own left button's; it keeps its
    // width when the chevron is hidden at the root, so the title stays centred.
    m_leftArea = new QWidget(this);
    m_leftArea->setFixedSize(44, 44);
    // No layout manages the left area: the chevron stays at its origin, and setItems() places a
    // left button there by hand.
    m_back = new QPushButton(m_leftArea);
    m_back->setObjectName(QStringLiteral("navigationBackButton"));
    m_back->setFlat(true);
    // The platform's touch target: 44 x 44 points, whatever the chevron's size.
    m_back->setFixedSize(44, 44);
    m_back->setIconSize(QSize(24, 24));
    m_titleArea = new QWidget(this);
    auto *titleLayout = new QHBoxLayout(m_titleArea);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(m_titleArea);
    m_title->setObjectName(QStringLiteral("navigationTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    // The title takes the room the bar gives it and is shortened with "…" to
    // fit; its own width must not push the bar wider than the window.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Either a new size or a new font changes how much of the title fits, so both are watched for.
    m_title->installEventFilter(this);
    titleLayout->addWidget(m_title, 1);
    // As wide as the back button, so the title stays centred.
    m_rightArea = new QWidget(this);
    m_rightArea->setFixedSize(44, 44);
    auto *rightLayout = new QHBoxLayout(m_rightArea);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_leftArea);
    layout->addWidget(m_titleArea, 1);
    layout->addWidget(m_rightArea);
    connect(m_back, &QPushButton::clicked, this, &NavigationBar::backClicked);
    // Has to come after m_back exists, as it sets its icon. m_color is still invalid here, so the
    // equality check in setBarColor() lets this first call through.
    setBarColor(QColor(206, 67, 49), Qt::white);
}

void NavigationBar::setTitle(const QString &title)
{
    m_fullTitle = title;
    showTitle();
}

QString NavigationBar::title() const
{
    return m_fullTitle;
}

// Works from m_fullTitle and not from the label's text, so a title cut for a narrow bar grows back
// when the bar widens.
void NavigationBar::showTitle()
{
    const int room = m_title->contentsRect().width();
    m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, qMax(0, room)));
}

bool NavigationBar::eventFilter(QObject *watched, QEvent *event)
{
    // The font comes from the bar's style sheet, the width from the layout.
    if (watched == m_title && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        showTitle();
    return QWidget::eventFilter(watched, event);
}

// Hands the borrowed widgets back to the screen that lent them, so that they are destroyed with it
// and not with the bar. The guards skip a widget that was destroyed meanwhile; reparenting also
// takes the others out of the bar's layouts.
void NavigationBar::returnItems()
{
    for (QWidget *item : {m_titleView.data(), m_rightItem.data(), m_leftItem.data()}) {
        if (!item)
            continue;
        item->hide();
        item->setParent(m_itemsOwner);
    }
    m_titleView = nullptr;
    m_rightItem = nullptr;
    m_leftItem = nullptr;
}

void NavigationBar::setItems(ViewController *owner, QWidget *titleView, QWidget *rightItem, QWidget *leftItem)
{
    if (owner == m_itemsOwner && titleView == m_titleView && rightItem == m_rightItem && leftItem == m_leftItem)
        return;
    // Must run before the members below are overwritten, as it finds the old items and their owner
    // through them. A widget that is in both sets goes back and is then taken again.
    returnItems();
    m_itemsOwner = owner;
    m_titleView = titleView;
    m_rightItem = rightItem;
    m_leftItem = leftItem;
    // A left button keeps its own size, centred on the bar's height (what of a
    // taller one lies past the bar is its clear margin); the right side takes
    // the same width, so the title stays centred.
    const int side = leftItem ? qMax(44, leftItem->width()) : 44;
    // A button 70 wide gives 70 on both sides; one 30 wide still gives 44.
    m_leftArea->setFixedWidth(side);
    m_rightArea->setFixedWidth(side);
    if (leftItem) {
        leftItem->setParent(m_leftArea);
        // A button 60 high sits at (44 - 60) / 2 = -8, one 30 high at 7.
        leftItem->move(0, (m_leftArea->height() - leftItem->height()) / 2);
        leftItem->show();
    }
    m_back->setVisible(m_backWanted && !leftItem);
    // The text title goes before the title view comes: showing the view lays
    // the bar out at once, and the two side by side would widen it.
    m_title->setVisible(!titleView);
    if (titleView) {
        titleView->setParent(m_titleArea);
        static_cast<QHBoxLayout *>(m_titleArea->layout())->addWidget(titleView, 0, Qt::AlignCenter);
        titleView->show();
    }
    if (rightItem) {
        rightItem->setParent(m_rightArea);
        static_cast<QHBoxLayout *>(m_rightArea->layout())->addWidget(rightItem, 0, Qt::AlignCenter);
        rightItem->show();
    }
}

// The wish is stored even while a left button hides the chevron, so that setItems() can bring the
// chevron back when that button goes.
void NavigationBar::setBackVisible(bool visible)
{
    m_backWanted = visible;
    m_back->setVisible(visible && !m_leftItem);
}

namespace {
// The back chevron in the bar's tint, 12 x 20 points in a 24-point icon.
QIcon chevron(const QColor &tint)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tint, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF() << QPointF(16, 2) << QPointF(6, 12) << QPointF(16, 22));
    return QIcon(pm);
}
} // namespace

void NavigationBar::setBarColor(const QColor &color, const QColor &tint)
{
    // Setting a style sheet restyles the whole bar, even an unchanged one.
    if (color == m_color && tint == m_tint)
        return;
    m_color = color;
    m_tint = tint;
    // Both members are already set, so a receiver that reads barColor() gets the new colour.
    Q_EMIT barColorChanged(color);
    m_back->setIcon(chevron(tint));
    // name() writes #rrggbb, so an alpha value in either colour does not reach the style sheet.
    setStyleSheet(QStringLiteral("#navigationBar { background: %1; } QLabel, QPushButton { color: %2; font-size: 17px; "
                                 "font-weight: bold; border: none; background: transparent; }")
                      .arg(color.name(), tint.name()));
}

NavigationController::NavigationController(ViewController *root, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_statusBar = new QWidget(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setFixedHeight(kStatusBarHeight);
    m_statusBar->setAutoFillBackground(true);
    m_bar = new NavigationBar(this);
    const auto paintStatusBar = [this](const QColor &color) {
        QPalette palette = m_statusBar->palette();
        palette.setColor(QPalette::Window, color);
        m_statusBar->setPalette(palette);
    };
    // The bar sent its first barColorChanged() from its own constructor, before this connection
    // could exist, so the starting colour is painted by hand.
    paintStatusBar(m_bar->barColor());
    connect(m_bar, &NavigationBar::barColorChanged, m_statusBar, paintStatusBar);
    m_stackWidget = new QStackedWidget(this);
    layout->addWidget(m_statusBar);
    layout->addWidget(m_bar);
    layout->addWidget(m_stackWidget, 1);
    connect(m_bar, &NavigationBar::backClicked, this, [this] {
        if (ViewController *top = topViewController())
            top->navigationBackPressed();
    });
    // Comes last because the push uses the bar and the stacked widget. The didShowViewController()
    // reached from here is this class's own: a subclass's override is not active while the base is
    // being constructed.
    if (root)
        pushViewController(root, false);
}

NavigationController::~NavigationController() = default;

// Leaves out entries whose screen has been destroyed, so the indices used by the pop methods count
// live screens.
QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> out;
    for (const auto &p : m_stack) {
        if (p)
            out.push_back(p.data());
    }
    return out;
}

ViewController *NavigationController::topViewController() const
{
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if (*it)
            return it->data();
    }
    return nullptr;
}

// Prepares a screen for the stack and may be called again for one already in it: signals are
// connected just when the screen does not belong to this controller yet, and the stacked widget
// takes it once. The view is loaded here so that this is done before transition() calls the
// appearance hooks.
void NavigationController::adopt(ViewController *controller)
{
    if (controller->m_navigationController != this) {
        connect(controller, &ViewController::titleChanged, m_bar, [this, controller](const QString &t) {
            // A covered screen may change its title unseen; transition() reads it afresh when that
            // screen comes to the top.
            if (topViewController() == controller)
                m_bar->setTitle(t);
        });
        connect(controller, &ViewController::navigationItemsChanged, m_bar, [this, controller] {
            if (topViewController() == controller)
                m_bar->setItems(controller, controller->navigationTitleView(), controller->rightBarButtonItem(),
                                controller->leftBarButtonItem());
        });
    }
    controller->m_navigationController = this;
    if (m_stackWidget->indexOf(controller) < 0)
        m_stackWidget->addWidget(controller);
    controller->loadViewIfNeeded();
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    if (!controller || viewControllers().contains(controller))
        return;
    // Read before the push, after which the new screen would be the top.
    ViewController *from = topViewController();
    adopt(controller);
    m_stack.push_back(controller);
    transition(from, controller, {}, animated);
}

// Removes the top screen; a lone root stays, and the result is then null. With three screens the
// target index is 3 - 2 = 1. The returned screen is already scheduled for deletion, so use the
// pointer only before control returns to the event loop.
ViewController *NavigationController::popViewControllerAnimated(bool animated)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    const QList<ViewController *> stack = viewControllers();
    if (stack.size() <= 1)
        return nullptr;
    const QList<ViewController *> removed = popToIndexAnimated(int(stack.size()) - 2, animated);
    return removed.isEmpty() ? nullptr : removed.constLast();
}

QList<ViewController *> NavigationController::popToViewControllerAnimated(ViewController *controller, bool animated)
{
    const int index = int(viewControllers().indexOf(controller));
    if (index < 0)
        return {};
    return popToIndexAnimated(index, animated);
}

// Keeps the screens up to and including index. For [A, B, C, D] and index 1, D is left, B is shown
// and [C, D] is returned. A negative index, or one at the top or beyond, changes nothing.
QList<ViewController *> NavigationController::popToIndexAnimated(int index, bool animated)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    const QList<ViewController *> stack = viewControllers();
    if (index < 0 || index >= stack.size() - 1)
        return {};
    ViewController *from = stack.constLast();
    ViewController *to = stack.at(index);
    const QList<ViewController *> removed = stack.mid(index + 1);
    // Rebuilt before transition(), so that hooks asking for the stack, and the back button's
    // visibility, go by the new one.
    m_stack.clear();
    for (ViewController *vc : stack.mid(0, index + 1))
        m_stack.push_back(vc);
    transition(from, to, removed, animated);
    return removed;
}

QList<ViewController *> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    return popToIndexAnimated(0, animated);
}

// Screens missing from the new list are discarded, and those in both lists keep their connections.
// The list must hold no null, as adopt() reads through the pointer.
void NavigationController::setViewControllers(const QList<ViewController *> &controllers, bool animated)
{
    ZORVIK_ASSERT_MAIN_THREAD();
    ViewController *from = topViewController();
    QList<ViewController *> removed;
    for (ViewController *vc : viewControllers()) {
        if (!controllers.contains(vc))
            removed.push_back(vc);
    }
    m_stack.clear();
    for (ViewController *vc : controllers) {
        adopt(vc);
        m_stack.push_back(vc);
    }
    ViewController *to = topViewController();
    // The visible screen stays, so no hooks run: going from [A, B, C] to [A, C] just drops B.
    if (from == to) {
        for (ViewController *vc : removed) {
            m_stackWidget->removeWidget(vc);
            vc->m_navigationController = nullptr;
            vc->deleteLater();
        }
        Q_EMIT stackChanged();
        return;
    }
    transition(from, to, removed, animated);
}

// The order is will-disappear, will-appear, the switch, did-disappear, removal, did-appear. Either
// screen may be null, and a hook may destroy one, hence the guards that are tested again between
// the steps.
void NavigationController::transition(ViewController *from, ViewController *to, const QList<ViewController *> &removed,
                                      bool animated)
{
    QPointer<ViewController> fromGuard(from);
    QPointer<ViewController> toGuard(to);
    if (from && from->m_onScreen) {
        // Cleared before the hook, so that a transition started from inside it does not send this
        // screen viewWillDisappear() a second time.
        from->m_onScreen = false;
        from->viewWillDisappear(animated);
    }
    if (toGuard)
        toGuard->viewWillAppear(animated);
    if (toGuard) {
        m_stackWidget->setCurrentWidget(toGuard);
        m_bar->setTitle(toGuard->title());
        // Gives the leaving screen its widgets back while it still exists, before the loop below
        // schedules it for deletion.
        m_bar->setItems(toGuard, toGuard->navigationTitleView(), toGuard->rightBarButtonItem(),
                        toGuard->leftBarButtonItem());
        m_bar->setBackVisible(viewControllers().size() > 1);
        setNavigationBarHiddenAnimated(m_barHidden, false);
    }
    if (fromGuard)
        fromGuard->viewDidDisappear(animated);
    for (ViewController *vc : removed) {
        if (!vc)
            continue;
        // removeWidget() leaves the screen a child of the stacked widget, so hiding and deleting
        // are done here. Deletion waits for the event loop because the screen's own code may be on
        // the call stack, as when it pops itself.
        m_stackWidget->removeWidget(vc);
        vc->m_navigationController = nullptr;
        vc->hide();
        vc->deleteLater();
    }
    if (toGuard) {
        // Which screen the user sees now: what a session's log is read by.
        qCDebug(lcApp, "showing %s", toGuard->metaObject()->className());
        toGuard->m_onScreen = true;
        toGuard->viewDidAppear(animated);
    }
    if (toGuard)
        didShowViewController(toGuard);
    Q_EMIT stackChanged();
}

// Both bars change together and at once, whatever animated says; hiding them gives the stack 20 +
// 44 = 64 more points.
void NavigationController::setNavigationBarHiddenAnimated(bool hidden, bool animated)
{
    m_barHidden = hidden;
    m_statusBar->setVisible(!hidden);
    m_bar->setVisible(!hidden);
}

namespace {
struct StatusBarState
{
    bool hidden = false;
    bool light = false;
};
// One state for the whole program, created at first use.
StatusBarState &statusBar()
{
    static StatusBarState state;
    return state;
}
} // namespace

namespace StatusBar {
bool isHidden()
{
    return statusBar().hidden;
}
// Records the flag without touching a widget; the bars above follow
// setNavigationBarHiddenAnimated() instead.
void setHidden(bool hidden, bool)
{
    statusBar().hidden = hidden;
}
bool isLightContent()
{
    return statusBar().light;
}
void setLightContent(bool light)
{
    statusBar().light = light;
}
} // namespace StatusBar
