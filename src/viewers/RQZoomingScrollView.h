#pragma once

#include "RQCaptionView.h"
#include "RQPhoto.h"
#include "RQScrollView.h"
#include "RQTapDetectingImageView.h"
#include "RQTapDetectingView.h"
#include "WeakDelegate.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

class CircularProgressView;
class RQPhotoBrowser;
struct Notification;

// Who plays the video of a page whose URL names an mp4 (the browser).
class pxwPlayTheVideoDelegate
{
public:
    virtual ~pxwPlayTheVideoDelegate() = default;
    virtual void playTheVideoWithURL(const QUrl &url) {}
};

// How a page fits its picture; a pure function of the sizes so that the zoom
// rules read (and test) as a table.
struct RQZoomScales
{
    double minimum = 1;
    double maximum = 1;
    double initial = 1;
    // The picture fills the page (its ratio is close to the page's): centred,
    // with scrolling off until the user zooms.
    bool fills = false;

    static RQZoomScales compute(const QSizeF &bounds, const QSizeF &image, bool zoomPhotosToFill, bool tablet);
};

// One page of the photo browser: shows one RQPhoto centred and fitted (or
// filled), zooms by pinch and double tap, shows a circular progress while the
// picture loads and a failure picture when it cannot, and reports single taps
// to the browser 0.2 s late (a double tap cancels them). A page whose URL
// contains "mp4" shows a play button and ignores double taps.
class RQZoomingScrollView : public RQScrollView,
                            public RQTapDetectingViewDelegate,
                            public RQTapDetectingImageViewDelegate
{
    Q_OBJECT
public:
    static constexpr quint64 kNoIndex = ~quint64(0);
    static constexpr int kSingleTapDelayMs = 200;

    explicit RQZoomingScrollView(RQPhotoBrowser *browser, QWidget *parent = nullptr);
    ~RQZoomingScrollView() override;

    quint64 index() const { return m_index; }
    void setIndex(quint64 index) { m_index = index; }
    RQPhotoPtr photo() const { return m_photo; }
    void setPhoto(const RQPhotoPtr &photo);
    RQCaptionView *captionView() const { return m_captionView; }
    void setCaptionView(RQCaptionView *view) { m_captionView = view; }
    QPushButton *selectedButton() const { return m_selectedButton; }
    void setSelectedButton(QPushButton *button) { m_selectedButton = button; }
    RQTapDetectingImageView *photoImageView() const { return m_photoImageView; }
    RQTapDetectingView *tapView() const { return m_tapView; }
    QPushButton *buttonPlay() const { return m_buttonPlay; }
    CircularProgressView *loadingIndicator() const { return m_loadingIndicator; }
    QLabel *loadingError() const { return m_loadingError; }
    pxwPlayTheVideoDelegate *delegatePxwPlayTheVideo() const { return m_playDelegate.get(); }
    void setDelegatePxwPlayTheVideo(pxwPlayTheVideoDelegate *delegate) { m_playDelegate.set(delegate); }

    void prepareForReuse();
    void displayImage();
    void displayImageFailure();
    void setMaxMinZoomScalesForCurrentBounds();
    double initialZoomScaleWithMinScale() const;
    void showLoadingIndicator();
    void hideLoadingIndicator();
    void hideImageFailure();
    bool isVideoPage() const;

    void handleSingleTap(const QPointF &point);
    void handleDoubleTap(const QPointF &point);
    void playTheVideo();

    void viewSingleTapDetected(RQTapDetectingView *view, const QPointF &point) override;
    void viewDoubleTapDetected(RQTapDetectingView *view, const QPointF &point) override;
    void imageViewSingleTapDetected(RQTapDetectingImageView *view, const QPointF &point) override;
    void imageViewDoubleTapDetected(RQTapDetectingImageView *view, const QPointF &point) override;

protected:
    void layoutSubviews() override;
    void scrollViewWillBeginDragging() override;
    void scrollViewWillBeginZooming() override;
    void scrollViewDidEndDragging(bool willDecelerate) override;

private:
    void setProgressFromNotification(const Notification &notification);
    QPointF tapViewPointToContent(const QPointF &point) const;

    QPointer<RQPhotoBrowser> m_photoBrowser;
    RQTapDetectingView *m_tapView;
    CircularProgressView *m_loadingIndicator;
    QPointer<QLabel> m_loadingError;
    quint64 m_index = kNoIndex;
    RQPhotoPtr m_photo;
    QPointer<RQCaptionView> m_captionView;
    QPointer<QPushButton> m_selectedButton;
    RQTapDetectingImageView *m_photoImageView;
    QPushButton *m_buttonPlay;
    WeakDelegate<pxwPlayTheVideoDelegate> m_playDelegate;
};
