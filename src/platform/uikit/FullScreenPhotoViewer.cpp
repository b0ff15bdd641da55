/*
 * Lays the photos side by side on one wide content widget and shows a page by scrolling to its
 * index times the viewer's width. Touches reach the viewport's event filter, which drags the
 * content and on release either closes the viewer or calls turnTo, as the arrow keys do. turnTo
 * settles the scroll position, the toolbar text and the loading of nearby pictures. A picture
 * passes from the network through a size-limited reply to a background decode, and is then stored
 * in its page if the set of photos is still the same.
 */
#include "FullScreenPhotoViewer.h"

#include "Background.h"
#include "BoundedReply.h"
#include "ImageLoader.h"
#include "NetworkAccess.h"
#include "NetworkReply.h"
#include "NetworkRequest.h"
#include "WebAddress.h"
#include "Window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// As the phone's scroll views: less than this is a tap, not a drag.
constexpr int kTapSlop = 10;

// A static inside the function is built on first use, so hooks can be registered while other
// files' globals are still being initialised. The map runs them in order of name, not of
// registration.
QMap<QString, FullScreenPhotoViewer::SetupHook> &setupHooks()
{
    static QMap<QString, FullScreenPhotoViewer::SetupHook> hooks;
    return hooks;
}
} // namespace

void FullScreenPhotoViewer::setPagingViewSetupHook(const QString &name, SetupHook hook)
{
    // An empty std::function tests false. A second hook under the same name replaces the first.
    if (hook)
        setupHooks().insert(name, std::move(hook));
    else
        setupHooks().remove(name);
}

bool FullScreenPhotoViewer::hasPagingViewSetupHook(const QString &name)
{
    return setupHooks().contains(name);
}

FullScreenPhotoViewer::FullScreenPhotoViewer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fullScreenPhotoViewer"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#fullScreenPhotoViewer { background: black; }"));
    setFocusPolicy(Qt::StrongFocus);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("photoScrollView"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutPages sizes the content itself; a resizable one would be fitted to the viewport,
    // leaving no reliable width to scroll through.
    m_scroll->setWidgetResizable(false);
    m_scroll->setStyleSheet(QStringLiteral("background: black;"));
    m_content = new QWidget();
    m_content->setObjectName(QStringLiteral("photoScrollContent"));
    // The pages take no touches: the paging view's viewport sees every one.
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_scroll->setWidget(m_content);
    // Qt calls the filter installed last first, so this one has to be in place before the hooks
    // add theirs.
    m_scroll->viewport()->installEventFilter(this);

    // Additions attach to the paging view now, so that their event filters
    // come before the viewer's own handling of touches.
    const auto hooks = setupHooks();
    // The loop runs over a copy, so a hook may add or remove hooks. Toolbar and pages are made
    // later: a hook can count on the paging view and its content alone.
    for (const SetupHook &hook : hooks)
        hook(this);

    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("photoViewerToolbar"));
    m_toolbar->setAttribute(Qt::WA_StyledBackground, true);
    m_toolbar->setStyleSheet(QStringLiteral("#photoViewerToolbar { background: rgba(0, 0, 0, 150); }"));
    auto *bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(12, 0, 12, 0);
    m_indexLabel = new QLabel(m_toolbar);
    m_indexLabel->setObjectName(QStringLiteral("photoViewerIndexLabel"));
    m_indexLabel->setAlignment(Qt::AlignCenter);
    m_indexLabel->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    bar->addWidget(m_indexLabel);
}

FullScreenPhotoViewer::~FullScreenPhotoViewer() = default;

void FullScreenPhotoViewer::setPhotos(const QList<FullScreenPhoto> &photos)
{
    for (Page &page : m_pages)
        delete page.view;
    m_pages.clear();
    // Requests still running are not cancelled. An index check alone would not stop their
    // pictures, since page 2 may exist in both the old and the new set.
    ++m_generation;
    for (const FullScreenPhoto &photo : photos) {
        Page page;
        page.photo = photo;
        page.view = new QLabel(m_content);
        page.view->setObjectName(QStringLiteral("photoViewerPage"));
        page.view->setAlignment(Qt::AlignCenter);
        page.view->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        m_pages << page;
    }
    // The current index survives a new set where it can: 5 with three photos becomes 2, and an
    // empty set gives 0. No index signal is sent for this.
    m_current = qBound(0, m_current, qMax(0, int(m_pages.size()) - 1));
    layoutPages();
    loadAround(m_current);
}

FullScreenPhoto FullScreenPhotoViewer::photoAtIndex(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).photo : FullScreenPhoto();
}

QImage FullScreenPhotoViewer::loadedImageAtIndex(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).image : QImage();
}

QLabel *FullScreenPhotoViewer::pageViewAtIndex(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).view : nullptr;
}

void FullScreenPhotoViewer::setCurrentPhotoIndex(int index)
{
    turnTo(index);
}

void FullScreenPhotoViewer::turnTo(int index)
{
    const int clamped = m_pages.isEmpty() ? 0 : qBound(0, index, int(m_pages.size()) - 1);
    // Set even when the index stays the same, because that is what springs a half-dragged page
    // back. With a width of 375, page 2 stands at 750.
    m_scroll->horizontalScrollBar()->setValue(clamped * width());
    const bool changed = clamped != m_current;
    m_current = clamped;
    updateToolbar();
    loadAround(m_current);
    // Sent last, so listeners find the index, toolbar and scroll position already settled.
    if (changed)
        Q_EMIT currentPhotoIndexChanged(m_current);
}

void FullScreenPhotoViewer::showOver(QWidget *over)
{
    QWidget *window = over ? over->window() : Window::keyWindow();
    if (window && parentWidget() != window) {
        // Changing the parent hides a widget, so show() has to come after this.
        setParent(window);
        window->installEventFilter(this); // the viewer keeps covering the window
    }
    if (window)
        setGeometry(window->rect());
    // A hidden widget gets its resize event only when shown, so the pages are laid out here for
    // the new size.
    layoutPages();
    show();
    raise();
    setFocus();
}

void FullScreenPhotoViewer::dismiss()
{
    if (m_dismissed)
        return;
    // Set before the signal, so a listener that calls dismiss again returns at once. Deletion is
    // deferred because a tap or key event may still be in delivery to this object.
    m_dismissed = true;
    hide();
    Q_EMIT dismissed();
    deleteLater();
}

void FullScreenPhotoViewer::resizeEvent(QResizeEvent *)
{
    layoutPages();
}

void FullScreenPhotoViewer::layoutPages()
{
    m_scroll->setGeometry(rect());
    m_toolbar->setGeometry(0, height() - kToolbarHeight, width(), kToolbarHeight);
    m_toolbar->raise();
    // The paging view fills the viewer and has no frame or bars: a page is the
    // viewer's size (its viewport may not have caught up while hidden).
    const QSize pageSize = size();
    // With no pages the content keeps the width of one, so it still fills the viewer.
    m_content->resize(pageSize.width() * qMax<qsizetype>(1, m_pages.size()), pageSize.height());
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages.at(i).view->setGeometry(i * pageSize.width(), 0, pageSize.width(), pageSize.height());
        refreshPage(i);
    }
    // Page offsets depend on the width, so the position is worked out afresh: page 2 moves from
    // 750 to 1334 when the width goes from 375 to 667.
    m_scroll->horizontalScrollBar()->setValue(m_current * pageSize.width());
    updateToolbar();
}

// Prefers the full picture, then the one in the source image view, then a blank page. The source
// view may be destroyed meanwhile; its QPointer is then null. Scaling starts from the unscaled
// picture each time, so repeated resizes do not add blur.
void FullScreenPhotoViewer::refreshPage(int index)
{
    const Page &page = m_pages.at(index);
    QPixmap picture;
    if (!page.image.isNull())
        picture = QPixmap::fromImage(page.image);
    else if (page.photo.srcImageView)
        picture = page.photo.srcImageView->pixmap();
    const QSize size = page.view->size();
    if (picture.isNull() || size.isEmpty()) {
        page.view->setPixmap(QPixmap());
        return;
    }
    page.view->setPixmap(picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void FullScreenPhotoViewer::updateToolbar()
{
    m_indexLabel->setText(m_pages.isEmpty() ? QString()
                                            : QStringLiteral("%1 / %2").arg(m_current + 1).arg(m_pages.size()));
}

void FullScreenPhotoViewer::loadAround(int index)
{
    // load ignores indexes outside the set, so the first and last pages need no special case here.
    for (int i = index - 1; i <= index + 1; ++i)
        load(i);
}

void FullScreenPhotoViewer::load(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    Page &page = m_pages[index];
    if (page.requested || !WebAddress::isWeb(page.photo.url))
        return;
    // Never cleared within a set, so turning back and forth does not load a page twice, and a
    // failed load is not tried again until setPhotos.
    page.requested = true;
    if (!m_network)
        m_network = new NetworkAccess(this);
    NetworkRequest request(page.photo.url);
    request.setTransferTimeout(kTransferTimeoutMs);
    BoundedReply::prepare(request);
    NetworkReply *reply = m_network->get(request);
    auto *bounded = new BoundedReply(reply, ImageLoader::kMaxPictureBytes);
    const quint64 generation = m_generation;
    connect(bounded, &BoundedReply::finished, this, [this, reply, bounded, index, generation] {
        // Deferred deletion keeps the reply alive for the checks and the body read below.
        reply->deleteLater();
        if (reply->error() != NetworkReply::Error::None || !bounded->limitError().isEmpty())
            return; // the page keeps its small picture
        const QByteArray bytes = bounded->body();
        // The decoding step holds just its own copy of the bytes and touches no member. It yields
        // a QImage, as a QPixmap belongs to the GUI thread.
        Background::run(
            this, [bytes] { return QImage::fromData(bytes); },
            [this, index, generation](const QImage &image) {
                // Checked after decoding, since the photos may have been replaced during the
                // download or the decode.
                if (image.isNull() || generation != m_generation || index >= m_pages.size())
                    return;
                m_pages[index].image = image;
                refreshPage(index);
                Q_EMIT photoLoaded(index);
            });
    });
}

bool FullScreenPhotoViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (watched != m_scroll->viewport())
        return QWidget::eventFilter(watched, event);
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressed = true;
        m_dragging = false;
        m_pressAt = mouse->position().toPoint();
        m_pressScroll = bar->value();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_pressed)
            break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int dx = mouse->position().toPoint().x() - m_pressAt.x();
        // Once set this stays set until release, so a finger that returns to its starting point
        // does not count as a tap. Vertical movement counts too: 4 across and 7 down make 11, over
        // the limit of 10.
        if (!m_dragging && (mouse->position().toPoint() - m_pressAt).manhattanLength() > kTapSlop)
            m_dragging = true;
        // Measured from the press, not from the last move: pressed at 375 and dragged 100 to the
        // left gives 475. The scroll bar stops at its ends.
        if (m_dragging)
            bar->setValue(m_pressScroll - dx);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressed || mouse->button() != Qt::LeftButton)
            break;
        m_pressed = false;
        if (!m_dragging) {
            dismiss(); // a tap closes the viewer
            return true;
        }
        m_dragging = false;
        // A fifth of a page turns it; less springs back.
        const int pageWidth = qMax(1, width());
        const int dx = mouse->position().toPoint().x() - m_pressAt.x();
        // With a width of 375 the limit is 75: a dx of -80 goes to the next page, -60 keeps the
        // current one. A target beyond either end is clamped in turnTo.
        int target = m_current;
        if (dx <= -pageWidth / 5)
            target = m_current + 1;
        else if (dx >= pageWidth / 5)
            target = m_current - 1;
        turnTo(target);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FullScreenPhotoViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        turnTo(m_current - 1);
        break;
    case Qt::Key_Right:
        turnTo(m_current + 1);
        break;
    case Qt::Key_Escape:
        dismiss();
        break;
    default:
        // The base class leaves other keys unaccepted, so they can go on to the parent.
        QWidget::keyPressEvent(event);
    }
}
