/*
 * Recognises a horizontal swipe anywhere over a scroll area, reports the chosen side to a delegate
 * and flashes a blurred snapshot of the view. Mouse events come in through the view's own handlers
 * and through an event filter on its descendant widgets; both paths meet in touch(), which drops
 * repeats and passes press, move and release on to the touches methods. These measure the distance
 * from the press and let judge() decide at most once per touch. The flash is a label that fades in
 * and out above the content.
 */
#include "HVTouchScrollView.h"

#include "MainScreen.h"
#include "ViewCommon.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <atomic>

namespace {
// One value for all instances; the flash needs at least 7.0, which the initial 17.0 meets.
std::atomic<double> g_systemVersion{17.0};
}

double HVTouchScrollView::systemVersion()
{
    return g_systemVersion.load();
}

void HVTouchScrollView::setSystemVersion(double version)
{
    g_systemVersion.store(version);
}

HVTouchScrollView::HVTouchScrollView(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("touchScrollView"));
    initView();
}

void HVTouchScrollView::initView()
{
    m_blurViews = new QLabel();
    m_blurViews->setObjectName(QStringLiteral("blurViews"));
    m_blurViews->setGeometry(0, 0, MainScreen::width(), MainScreen::height());
    m_blurViews->setScaledContents(true); // fills like an aspect-fill layer over the same-sized view
    m_blurViews->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_opacity = new QGraphicsOpacityEffect(m_blurViews);
    // The resting opacity, which is also where hideFuzzy() ends, so each flash starts from the
    // same faint level.
    m_opacity->setOpacity(0.1);
    m_blurViews->setGraphicsEffect(m_opacity);
    m_isTouch = true;
    // Not in the view tree yet; parented to us so it goes with us.
    m_blurViews->setParent(this);
    m_blurViews->QWidget::hide();
}

HVTouchScrollViewDelegate *HVTouchScrollView::delegateTouch() const
{
    return m_delegate.get();
}

void HVTouchScrollView::setDelegateTouch(HVTouchScrollViewDelegate *delegate)
{
    m_delegate.set(delegate);
}

QImage HVTouchScrollView::blurred(const QImage &image, int radius)
{
    // A null image has no pixels to average, and a radius of zero or less leaves no window, so
    // both come back unchanged.
    if (image.isNull() || radius <= 0)
        return image;
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width();
    const int h = img.height();
    QImage tmp(w, h, QImage::Format_ARGB32);
    // Averages each line with a sliding window, so the cost per pixel does not grow with the
    // radius. Source and target must be different images, because later windows still read pixels
    // whose averages have already been written.
    auto pass = [radius](const QImage &src, QImage &dst, bool horizontal) {
        const int w = src.width();
        const int h = src.height();
        const int lines = horizontal ? h : w;
        const int len = horizontal ? w : h;
        for (int line = 0; line < lines; ++line) {
            long sum[4] = {0, 0, 0, 0};
            auto px = [&](int i) -> QRgb {
                // Positions beyond the edge repeat the edge pixel, so the window always holds 2 *
                // radius + 1 samples and borders do not darken.
                i = qBound(0, i, len - 1);
                return horizontal ? reinterpret_cast<const QRgb *>(src.constScanLine(line))[i]
                                  : reinterpret_cast<const QRgb *>(src.constScanLine(i))[line];
            };
            for (int i = -radius; i <= radius; ++i) {
                const QRgb p = px(i);
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
                sum[3] += qAlpha(p);
            }
            const int n = 2 * radius + 1;
            for (int i = 0; i < len; ++i) {
                const QRgb out = qRgba(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n), int(sum[3] / n));
                if (horizontal)
                    reinterpret_cast<QRgb *>(dst.scanLine(line))[i] = out;
                else
                    reinterpret_cast<QRgb *>(dst.scanLine(i))[line] = out;
                // Moves the window one step. With radius 10 at i = 0 it covers -10 to 10; adding
                // pixel 11 and dropping pixel -10 makes it -9 to 11 for i = 1.
                const QRgb add = px(i + radius + 1);
                const QRgb sub = px(i - radius);
                sum[0] += qRed(add) - qRed(sub);
                sum[1] += qGreen(add) - qGreen(sub);
                sum[2] += qBlue(add) - qBlue(sub);
                sum[3] += qAlpha(add) - qAlpha(sub);
            }
        }
    };
    // Two box passes each way come close to a gaussian.
    for (int k = 0; k < 2; ++k) {
        // Rows go into tmp and columns come back into img, so each round ends with the result in
        // img.
        pass(img, tmp, true);
        pass(tmp, img, false);
    }
    return img;
}

void HVTouchScrollView::updateBlur()
{
    if (!m_blurViews)
        return;
    const bool wasShown = m_blurViews->isVisible();
    if (wasShown)
        m_blurViews->QWidget::hide(); // the snapshot is of the content, not of an old flash
    const QImage snapshot = ViewCommon::convertViewToImage(this);
    if (wasShown)
        m_blurViews->QWidget::show();
    // Drawn at scale 1.0: the screen's points, not its pixels.
    m_blurViews->setPixmap(QPixmap::fromImage(blurred(snapshot, 10)));
}

void HVTouchScrollView::animateBlur(double to, std::function<void()> done)
{
    auto *animation = new QPropertyAnimation(m_opacity, "opacity", m_blurViews);
    animation->setDuration(kFlashStepMs);
    // Starts from the present opacity, so a fade that begins midway does not jump.
    animation->setStartValue(m_opacity->opacity());
    animation->setEndValue(to);
    connect(animation, &QPropertyAnimation::finished, this, [done] {
        if (done)
            done();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void HVTouchScrollView::showFuzzy()
{
    // The flag stays set after the flash has faded; touchesBegan() or beginFuzzy() clears it,
    // which limits a touch to one flash.
    if (m_isFuzzy || !m_blurViews)
        return;
    m_isFuzzy = true;
    ++m_flashes;
    // The snapshot is taken before the label is raised and shown, so the label does not cover the
    // content it copies.
    updateBlur();
    m_blurViews->setGeometry(0, 0, MainScreen::width(), MainScreen::height());
    m_blurViews->raise();
    m_blurViews->QWidget::show();
    // Opacity climbs to 1.0 and only then does hideFuzzy() bring it back to 0.1 and hide the
    // label.
    animateBlur(1.0, [this] { hideFuzzy(); });
}

void HVTouchScrollView::hideFuzzy()
{
    if (!m_blurViews)
        return;
    animateBlur(0.1, [this] {
        if (m_blurViews)
            m_blurViews->QWidget::hide();
    });
}

void HVTouchScrollView::beginFuzzy()
{
    if (systemVersion() < 7.0)
        return;
    // Both flags are reset because showFuzzy() would otherwise return at once after an earlier
    // flash.
    m_isOne = false;
    m_isFuzzy = false;
    showFuzzy();
}

void HVTouchScrollView::touchesBegan(const QPointF &location)
{
    if (!m_isTouch)
        return;
    m_startPoint = location;
    m_isOne = false;
    m_isFuzzy = false;
}

void HVTouchScrollView::touchesMoved(const QPointF &location)
{
    if (!m_isTouch)
        return;
    m_endPoint = location;
    // Without a delegate nothing is judged, so there is no flash either.
    if (!m_isOne && delegateTouch())
        judge(m_endPoint.x() - m_startPoint.x());
}

void HVTouchScrollView::touchesEnded(const QPointF &location)
{
    if (!m_isTouch)
        return;
    // Catches a swipe whose distance first passes the threshold at the release, with no move event
    // beyond it.
    if (!m_isOne && delegateTouch())
        judge(location.x() - m_startPoint.x());
}

// Turns a distance into a side: left beyond the threshold is 1, right beyond it is 0. A distance
// equal to the threshold or shorter changes nothing, so a later move of the same touch can still
// count.
void HVTouchScrollView::judge(double dx)
{
    int side;
    if (dx < -kSwipeThreshold)
        side = 1;
    else if (dx > kSwipeThreshold)
        side = 0;
    else
        return;
    m_isOne = true;
    m_swiped = true;
    // A button the swipe started on is let go without a click.
    if (auto *button = qobject_cast<QAbstractButton *>(m_pressedChild.data()))
        button->setDown(false);
    // A swipe towards the side already chosen still uses up the touch, but gives no flash and no
    // delegate call.
    if (m_value == side)
        return;
    if (systemVersion() >= 7.0)
        showFuzzy();
    // The delegate may delete this view during its call, so the member is written only if the
    // guard still holds.
    QPointer<HVTouchScrollView> self(this);
    if (HVTouchScrollViewDelegate *delegate = delegateTouch())
        delegate->touchScrollViewValue(this, side);
    // The delegate sees the old value during its call.
    if (self)
        m_value = side;
}

// Single entry for both event paths. An event a child does not accept travels on to its parent and
// would be counted twice; the same type, time and global position mark it as a repeat, and the
// result is then false.
bool HVTouchScrollView::touch(QEvent::Type type, const QPointF &globalPosition, quint64 timestamp)
{
    if (type == m_lastType && timestamp == m_lastTimestamp && globalPosition == m_lastGlobal)
        return false;
    m_lastType = type;
    m_lastTimestamp = timestamp;
    m_lastGlobal = globalPosition;
    // Global positions are mapped into this view, so a touch keeps one coordinate system whichever
    // child receives its events.
    const QPointF location = mapFromGlobal(globalPosition);
    switch (type) {
    case QEvent::MouseButtonPress:
        // Cleared on every press, even with touch handling off, so an earlier swipe cannot swallow
        // the events of a new touch.
        m_swiped = false;
        touchesBegan(location);
        break;
    case QEvent::MouseMove:
        touchesMoved(location);
        break;
    case QEvent::MouseButtonRelease:
        touchesEnded(location);
        break;
    default:
        break;
    }
    return true;
}

void HVTouchScrollView::mousePressEvent(QMouseEvent *event)
{
    // A press handled by the view itself leaves no child button for judge() to let go.
    m_pressedChild = nullptr;
    touch(event->type(), event->globalPosition(), event->timestamp());
    event->accept();
}

void HVTouchScrollView::mouseMoveEvent(QMouseEvent *event)
{
    touch(event->type(), event->globalPosition(), event->timestamp());
    event->accept();
}

void HVTouchScrollView::mouseReleaseEvent(QMouseEvent *event)
{
    touch(event->type(), event->globalPosition(), event->timestamp());
    event->accept();
}

void HVTouchScrollView::childEvent(QChildEvent *event)
{
    QScrollArea::childEvent(event);
    if (event->added())
        watch(event->child());
}

void HVTouchScrollView::watch(QObject *object)
{
    // The blur label is left out, as it is only an overlay and takes no mouse input.
    if (!object->isWidgetType() || object == m_blurViews)
        return;
    object->removeEventFilter(this); // never twice
    object->installEventFilter(this);
    for (QObject *child : object->children())
        watch(child);
}

bool HVTouchScrollView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Widgets added deeper in the tree do not reach childEvent() of this view, so the filter
        // picks them up here.
        watch(static_cast<QChildEvent *>(event)->child());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        if (!m_isTouch)
            break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Remembered before touch() runs, so judge() can lift the button if this touch becomes a
        // swipe.
        if (event->type() == QEvent::MouseButtonPress)
            m_pressedChild = qobject_cast<QWidget *>(watched);
        // Moves without the left button are hovering, not part of a touch.
        if (event->type() == QEvent::MouseMove && !(mouse->buttons() & Qt::LeftButton))
            break;
        const bool first = touch(event->type(), mouse->globalPosition(), mouse->timestamp());
        // Once the touch is a swipe, the rest of it belongs to the swipe: the
        // control under the finger gets no release (no tap) and no moves.
        if (m_swiped && event->type() != QEvent::MouseButtonPress) {
            if (event->type() == QEvent::MouseButtonRelease && first)
                m_pressedChild = nullptr;
            // Returning true stops delivery to the watched widget; the press itself is let
            // through, since no swipe is known yet.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}
