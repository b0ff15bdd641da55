/*
 * Shows one photo of the browser as a zoomable page. setPhoto either displays a picture that is
 * already there or shows the loading indicator, and a DisplayImage notification runs displayImage
 * later. That resets the zoom, gives the picture its natural size and lets RQZoomScales choose the
 * limits and the opening zoom; layoutSubviews then centres what is smaller than the page. Taps
 * from the picture and from the view behind it are converted to unzoomed coordinates and meet in
 * handleSingleTap and handleDoubleTap.
 */
#include "RQZoomingScrollView.h"

#include "CircularProgressView.h"
#include "MainScreen.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "RQCaptionView.h"
#include "RQPhotoBrowser.h"
#include "ViewerArt.h"
#include "ViewerNotifications.h"

#include <QtMath>

namespace {
// Largest difference in width/height ratio that still allows filling: a 400x600 page (0.667)
// accepts an 800x1000 picture (0.8) but not a square one (1.0).
constexpr double kFillRatioTolerance = 0.17;

// Zoom values come out of divisions, so they are compared with a tolerance rather than exactly.
bool same(double a, double b)
{
    return qAbs(a - b) < 1e-6;
}
} // namespace

// The smaller of the two scales shows the whole picture, the larger covers the page. A 400x600
// page and an 800x1000 picture give 0.5 and 0.6: minimum is 0.5, and with filling on initial is
// 0.6 and fills is true. An empty page or picture keeps 1 for all three scales, which also avoids
// dividing by zero.
RQZoomScales RQZoomScales::compute(const QSizeF &bounds, const QSizeF &image, bool zoomPhotosToFill, bool tablet)
{
    RQZoomScales scales;
    if (image.isEmpty() || bounds.isEmpty())
        return scales;
    const double xScale = bounds.width() / image.width();
    const double yScale = bounds.height() / image.height();
    double minScale = qMin(xScale, yScale);
    const double maxScale = tablet ? 4 : 3;
    // A small picture is never enlarged to fit.
    if (xScale >= 1 && yScale >= 1)
        minScale = 1;
    scales.minimum = minScale;
    scales.maximum = maxScale;
    scales.initial = minScale;
    if (zoomPhotosToFill) {
        const double boundsRatio = bounds.width() / bounds.height();
        const double imageRatio = image.width() / image.height();
        // minScale is at most 1 and maxScale at least 3, so the range given to qBound is always in
        // order.
        if (qAbs(boundsRatio - imageRatio) < kFillRatioTolerance)
            scales.initial = qBound(minScale, qMax(xScale, yScale), maxScale);
    }
    // With equal ratios and a picture larger than the page both scales agree, so the whole picture
    // already covers the page and fills stays false.
    scales.fills = !same(scales.initial, minScale);
    return scales;
}

RQZoomingScrollView::RQZoomingScrollView(RQPhotoBrowser *browser, QWidget *parent)
    : RQScrollView(parent), m_photoBrowser(browser)
{
    setObjectName(QStringLiteral("zoomingPage"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("RQZoomingScrollView { background: black; }"));

    m_tapView = new RQTapDetectingView(contentView());
    m_tapView->setStyleSheet(QStringLiteral("background: black;"));
    m_tapView->setTapDelegate(this);

    m_photoImageView = new RQTapDetectingImageView(contentView());
    m_photoImageView->setTapDelegate(this);
    m_photoImageView->setGeometry(0, 0, 0, 0);

    m_buttonPlay = new QPushButton(contentView());
    m_buttonPlay->setObjectName(QStringLiteral("buttonPlay"));
    m_buttonPlay->setFlat(true);
    m_buttonPlay->setFocusPolicy(Qt::NoFocus);
    // Centred on the screen by half its 58 pixels; layoutSubviews does not move it.
    m_buttonPlay->setGeometry(MainScreen::width() / 2 - 29, MainScreen::height() / 2 - 29, 58, 58);
    m_buttonPlay->setIcon(ViewerArt::imageNamed(QStringLiteral("pxw_play_nor")));
    m_buttonPlay->setIconSize(QSize(58, 58));
    m_buttonPlay->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_buttonPlay->hide();
    connect(m_buttonPlay, &QPushButton::pressed, this,
            [this] { m_buttonPlay->setIcon(ViewerArt::imageNamed(QStringLiteral("pxw_play_pre"))); });
    connect(m_buttonPlay, &QPushButton::released, this,
            [this] { m_buttonPlay->setIcon(ViewerArt::imageNamed(QStringLiteral("pxw_play_nor"))); });
    connect(m_buttonPlay, &QPushButton::clicked, this, [this] { playTheVideo(); });

    m_loadingIndicator = new CircularProgressView(contentView());
    m_loadingIndicator->setObjectName(QStringLiteral("loadingIndicator"));
    m_loadingIndicator->setGeometry(140, 30, 40, 40);
    m_loadingIndicator->setThicknessRatio(0.1);
    m_loadingIndicator->setRoundedCorners(false);

    NotificationCenter::defaultCenter().addObserver(this, ViewerNotification::Progress,
                                                    [this](const Notification &n) { setProgressFromNotification(n); });
    NotificationCenter::defaultCenter().addObserver(this, ViewerNotification::DisplayImage,
                                                    [this](const Notification &) { displayImage(); });
}

RQZoomingScrollView::~RQZoomingScrollView()
{
    // Both observer callbacks capture this, so they must be gone before the page is.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void RQZoomingScrollView::setPhoto(const RQPhotoPtr &photo)
{
    // Loading is cancelled only when the page is cleared; changing to another photo leaves the
    // earlier one loading.
    if (m_photo && !photo)
        m_photo->cancelAnyLoading();
    m_photo = photo;
    if (m_photoBrowser && !m_photoBrowser->imageForPhoto(m_photo).isNull())
        displayImage();
    else
        showLoadingIndicator();
}

bool RQZoomingScrollView::isVideoPage() const
{
    // As the album names its videos: "mp4" anywhere in the URL, in lower case.
    return m_photo && !m_photo->photoURL().isEmpty() &&
           m_photo->photoURL().toString().contains(QLatin1String("mp4"), Qt::CaseSensitive);
}

void RQZoomingScrollView::displayImage()
{
    if (!m_photo)
        return;
    const bool video = isVideoPage();
    m_buttonPlay->setVisible(video);
    // With isTouch off the tap view drops double and triple taps, while single taps still reach
    // the browser.
    m_photoImageView->setIsTouch(!video);
    m_tapView->setIsTouch(!video);
    // The frame and content size below are in unzoomed picture pixels, so the zoom returns to 1
    // first. This also lifts the 0 limits left by showLoadingIndicator. Setting the maximum before
    // the minimum keeps the two in order at each step.
    setMaximumZoomScale(1);
    setMinimumZoomScale(1);
    setZoomScale(1);
    setContentSize(QSizeF(0, 0));
    const QImage image = m_photoBrowser ? m_photoBrowser->imageForPhoto(m_photo) : QImage();
    if (!image.isNull()) {
        hideLoadingIndicator();
        m_photoImageView->setImage(image);
        m_photoImageView->show();
        setZoomView(m_photoImageView, QSizeF(image.size()));
        m_photoImageView->setGeometry(0, 0, image.width(), image.height());
        setContentSize(QSizeF(image.size()));
        setMaxMinZoomScalesForCurrentBounds();
    } else {
        displayImageFailure();
    }
    setNeedsLayout();
}

void RQZoomingScrollView::displayImageFailure()
{
    hideLoadingIndicator();
    m_photoImageView->setImage(QImage());
    if (!m_loadingError) {
        m_loadingError = new QLabel(contentView());
        m_loadingError->setObjectName(QStringLiteral("loadingError"));
        // The label lies on top, so without this it would swallow taps meant for the views below.
        m_loadingError->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        const QPixmap picture = ViewerArt::imageNamed(QStringLiteral("RQPhotoBrowser.bundle/images/ImageError.png"));
        m_loadingError->setPixmap(picture);
        m_loadingError->resize(picture.size());
        m_loadingError->show();
    }
    m_loadingError->raise();
    m_loadingError->move(qFloor((width() - m_loadingError->width()) / 2.0),
                         qFloor((height() - m_loadingError->height()) / 2.0));
}

void RQZoomingScrollView::hideImageFailure()
{
    if (m_loadingError) {
        m_loadingError->hide();
        // deleteLater leaves the label alive until the event loop runs, so the pointer is cleared
        // by hand; otherwise displayImageFailure could pick up a label about to vanish.
        m_loadingError->deleteLater();
        m_loadingError = nullptr;
    }
}

void RQZoomingScrollView::showLoadingIndicator()
{
    // The minimum drops first here, the reverse of displayImage, so that it does not exceed the
    // maximum in between.
    setMinimumZoomScale(0);
    setMaximumZoomScale(0);
    m_loadingIndicator->setProgress(0);
    m_loadingIndicator->show();
    m_loadingIndicator->raise();
    hideImageFailure();
    setNeedsLayout();
}

void RQZoomingScrollView::hideLoadingIndicator()
{
    m_loadingIndicator->hide();
}

// Works out limits and opening zoom anew from the page's present size. Zoom and scrolling are
// reset first, because an earlier fill may have left scrolling off. Without a picture the limits
// stay at 1.
void RQZoomingScrollView::setMaxMinZoomScalesForCurrentBounds()
{
    setMaximumZoomScale(1);
    setMinimumZoomScale(1);
    setZoomScale(1);
    setScrollEnabled(true);
    const QImage image = m_photoImageView->image();
    if (image.isNull())
        return;
    m_photoImageView->setGeometry(0, 0, m_photoImageView->width(), m_photoImageView->height());
    const RQZoomScales scales = RQZoomScales::compute(QSizeF(size()), QSizeF(image.size()),
                                                      m_photoBrowser && m_photoBrowser->zoomPhotosToFill(), false);
    setMaximumZoomScale(scales.maximum);
    setMinimumZoomScale(scales.minimum);
    setZoomScale(scales.initial);
    if (scales.fills) {
        // Half of the overhang is scrolled away on each axis: 800x1000 at 0.6 is 480x600, so a
        // 400x600 page gets the offset (40, 0).
        setContentOffset(QPointF((image.width() * scales.initial - width()) / 2.0,
                                 (image.height() * scales.initial - height()) / 2.0));
        // Scrolling comes back on in scrollViewWillBeginZooming or handleDoubleTap.
        setScrollEnabled(false);
    }
    setNeedsLayout();
}

// Recomputed instead of stored, so it follows the page's current size. The arguments must match
// those in setMaxMinZoomScalesForCurrentBounds, or handleDoubleTap no longer recognises the
// opening zoom.
double RQZoomingScrollView::initialZoomScaleWithMinScale() const
{
    const QImage image = m_photoImageView->image();
    if (image.isNull())
        return minimumZoomScale();
    return RQZoomScales::compute(QSizeF(size()), QSizeF(image.size()),
                                 m_photoBrowser && m_photoBrowser->zoomPhotosToFill(), false)
        .initial;
}

void RQZoomingScrollView::layoutSubviews()
{
    m_tapView->setGeometry(bounds().toAlignedRect());
    m_tapView->lower();
    // isVisible is false while the page itself is not on screen; the isHidden test lets the
    // indicator be placed before that.
    if (m_loadingIndicator->isVisible() || !m_loadingIndicator->isHidden())
        m_loadingIndicator->move(qFloor((width() - m_loadingIndicator->width()) / 2.0),
                                 qFloor((height() - m_loadingIndicator->height()) / 2.0));
    if (m_loadingError)
        m_loadingError->move(qFloor((width() - m_loadingError->width()) / 2.0),
                             qFloor((height() - m_loadingError->height()) / 2.0));
    QRect frame = m_photoImageView->geometry();
    // Each axis is handled alone: a 300 wide picture on a 400 wide page starts at 50, one of 500
    // starts at 0 and scrolls.
    frame.moveLeft(frame.width() < width() ? qFloor((width() - frame.width()) / 2.0) : 0);
    frame.moveTop(frame.height() < height() ? qFloor((height() - frame.height()) / 2.0) : 0);
    if (frame != m_photoImageView->geometry())
        m_photoImageView->setGeometry(frame);
}

void RQZoomingScrollView::prepareForReuse()
{
    hideImageFailure();
    // Reset directly and not through setPhoto, so no loading is cancelled and no indicator
    // appears.
    m_photo.reset();
    m_captionView = nullptr;
    m_selectedButton = nullptr;
    m_photoImageView->setImage(QImage());
    m_index = kNoIndex;
}

QPointF RQZoomingScrollView::tapViewPointToContent(const QPointF &point) const
{
    // The limits are 0 while a picture loads, so a zoom of 0 must not become a divisor.
    const double zoom = zoomScale() > 0 ? zoomScale() : 1.0;
    return QPointF(point.x() / zoom + contentOffset().x(), point.y() / zoom + contentOffset().y());
}

void RQZoomingScrollView::viewSingleTapDetected(RQTapDetectingView *, const QPointF &point)
{
    handleSingleTap(tapViewPointToContent(point));
}

void RQZoomingScrollView::viewDoubleTapDetected(RQTapDetectingView *, const QPointF &point)
{
    handleDoubleTap(tapViewPointToContent(point));
}

void RQZoomingScrollView::imageViewSingleTapDetected(RQTapDetectingImageView *, const QPointF &point)
{
    // The picture view's frame is already zoomed, so dividing gives picture pixels: at 0.5 a tap
    // on (100, 150) is pixel (200, 300).
    const double zoom = zoomScale() > 0 ? zoomScale() : 1.0;
    handleSingleTap(point / zoom);
}

void RQZoomingScrollView::imageViewDoubleTapDetected(RQTapDetectingImageView *, const QPointF &point)
{
    const double zoom = zoomScale() > 0 ? zoomScale() : 1.0;
    handleDoubleTap(point / zoom);
}

void RQZoomingScrollView::handleSingleTap(const QPointF &)
{
    if (!m_photoBrowser)
        return;
    // The call is filed under the browser, not the page, which is how cancelAll in handleDoubleTap
    // finds it. The guarded pointer covers a browser deleted during the delay.
    QPointer<RQPhotoBrowser> browser = m_photoBrowser;
    // Late, so that a double tap can still take it back.
    Delayed::perform(browser, QStringLiteral("toggleControls"), kSingleTapDelayMs, [browser] {
        if (browser)
            browser->toggleControls();
    });
}

void RQZoomingScrollView::handleDoubleTap(const QPointF &point)
{
    if (m_photoBrowser)
        Delayed::cancelAll(m_photoBrowser);
    const double zoom = zoomScale();
    // At the minimum or opening zoom a double tap zooms in, at any other it returns to the
    // minimum. A filled page opened at 0.6 therefore goes in, then to 0.5 with the whole picture
    // showing, then in again.
    if (same(zoom, minimumZoomScale()) || same(zoom, initialZoomScaleWithMinScale())) {
        // Halfway between the limits: 0.5 and 3 give 1.75, so a 400x600 page shows about 229x343
        // picture pixels around the tap.
        const double scale = (maximumZoomScale() + minimumZoomScale()) / 2.0;
        const QSizeF size(width() / scale, height() / scale);
        setScrollEnabled(true);
        zoomToRect(QRectF(point - QPointF(size.width() / 2, size.height() / 2), size), true);
    } else {
        setZoomScale(minimumZoomScale(), true);
    }
    if (m_photoBrowser)
        m_photoBrowser->hideControlsAfterDelay();
}

void RQZoomingScrollView::playTheVideo()
{
    if (pxwPlayTheVideoDelegate *delegate = delegatePxwPlayTheVideo())
        delegate->playTheVideoWithURL(m_photo ? m_photo->photoURL() : QUrl());
}

void RQZoomingScrollView::setProgressFromNotification(const Notification &notification)
{
    // Progress of other photos arrives here too, so the sender is matched by identity. A map
    // without a photo yields null, which never equals the page's own photo.
    const QVariantMap info = notification.object.toMap();
    QObject *source = info.value(QStringLiteral("photo")).value<QObject *>();
    if (!m_photo || source != m_photo.get())
        return;
    m_loadingIndicator->setProgress(qBound(0.0, info.value(QStringLiteral("progress")).toDouble(), 1.0));
}

void RQZoomingScrollView::scrollViewWillBeginDragging()
{
    if (m_photoBrowser)
        m_photoBrowser->cancelControlHiding();
}

void RQZoomingScrollView::scrollViewWillBeginZooming()
{
    // A filled page has scrolling off, and the user must be able to move around once zoomed.
    setScrollEnabled(true);
    if (m_photoBrowser)
        m_photoBrowser->cancelControlHiding();
}

void RQZoomingScrollView::scrollViewDidEndDragging(bool)
{
    if (m_photoBrowser)
        m_photoBrowser->hideControlsAfterDelay();
}
