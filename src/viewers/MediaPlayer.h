#pragma once

#include "ActivityIndicatorView.h"
#include "AlertView.h"
#include "ControllerView.h"
#include "HVPlayMediaView.h"
#include "JNFatherViewController.h"
#include "PlayerButton.h"
#include "PlayerSlider.h"
#include "PlayerTimer.h"

#include <QPointer>
#include <QString>

class MoviePlayerController;
class QLabel;
class QPushButton;

// The screen that plays one video: an online video of the community side
// (after a network check, with sharing) or a video of the album "zorvik". In
// portrait the movie fills a 16:9 area at the top with inline controls below;
// the full-screen button, or turning the phone, lays it out in landscape with
// the overlay's controls. The only screen that turns.
class MediaPlayer : public JNFatherViewController, public ControllViewDelegate
{
    Q_OBJECT
public:
    // Alert tags of the network check.
    static constexpr int kNoNetworkAlertTag = 4081;
    static constexpr int kMobileNetworkAlertTag = 4082;
    static constexpr int kPositionIntervalMs = 1000;

    explicit MediaPlayer(QWidget *parent = nullptr);
    ~MediaPlayer() override;

    // Set by the opener before the push.
    QString urlString() const { return m_urlString; }
    void setUrlString(const QString &url) { m_urlString = url; }
    QString shareUrlString() const { return m_shareUrlString; }
    void setShareUrlString(const QString &url) { m_shareUrlString = url; }
    QString sharePictureUrlString() const { return m_sharePictureUrlString; }
    void setSharePictureUrlString(const QString &url) { m_sharePictureUrlString = url; }

    // Whether the player opened last plays an album video.
    static bool isPlayingLocalVideo();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void willRotateToInterfaceOrientation(int toOrientation, double duration) override;

    void whetherWifi();
    void alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex);
    void theContent();
    void setupSlider();
    void setupThreeButtons();
    void addNotification();
    void stateChanged();
    void loadStateChanged();
    void timePassing();
    void startPlaying();
    void touch(PlayerSlider *slider);
    void sliding(PlayerSlider *slider);
    void slide(PlayerSlider *slider);
    void fullScreen_btn_clicked();
    void rotateToLandscapeJustForIOS8();
    void rotateToLanscapeJustForIOS8InLanscapeView();
    void rotateToLandscape();
    void rotateToPortrait();
    void justHideControls_s();
    void justShowControls_s();
    void leftButtonClicked();
    void controllerViewWithLeftButtonRightButtonSliderViewStartDownloadDidPlayTimeLabelWillPlayTimeLabelTitleLabel(
        ControllerView *view, QPushButton *leftButton, QPushButton *rightButton, PlayerSlider *sliderView,
        PlayerButton *start, QPushButton *download, QLabel *didPlayTimeLabel, QLabel *willPlayTimeLabel,
        QLabel *titleLabel) override;
    void shareBtnClicked(QWidget *sender);
    void downloadButtonClicked();

    // Views, for the screen's own use and for tests.
    HVPlayMediaView *playView() const { return m_playView; }
    ControllerView *overlay() const;
    PlayerTimer *positionTimer() const { return m_time; }
    PlayerSlider *slider_s() const { return m_slider_s; }
    QLabel *didPlayTimeLabel_s() const { return m_didPlayTimeLabel_s; }
    QLabel *willPlayTimeLabel_s() const { return m_willPlayTimeLabel_s; }
    PlayerButton *play_pause_btn() const { return m_play_pause_btn; }
    PlayerButton *fullScreen_btn() const { return m_fullScreen_btn; }
    ActivityIndicatorView *indicatorView() const { return m_indicatorView; }
    AlertView *noInternetAlert() const { return m_noInternetAlert; }
    QString didPlayTime() const { return m_didPlayTime; }
    QString willPlayTime() const { return m_willPlayTime; }
    qint64 totalTime() const { return m_totalTime; }
    qint64 didPlaySeconds() const { return m_didPlaySeconds; }
    qint64 willPlaySeconds() const { return m_willPlaySeconds; }

    // "%02ld:%02ld" of whole seconds; minutes are not folded into hours.
    static QString timeText(qint64 seconds);

private:
    // The main screen's bounds now: the window's, which turn with the interface.
    QSize screenSize() const;
    // Frames of the movie: the scroll view's content, the movie view, the
    // player's view and the overlay.
    void setMovieFrame(const QRect &r, bool wholeScreen);
    void showOverlayControls();
    void centre();
    void setTimeTexts();
    void leaveForGood();

    QString m_urlString;
    QString m_shareUrlString;
    QString m_sharePictureUrlString;
    QPointer<QPushButton> m_leftButton;
    QPointer<PlayerSlider> m_sliderView;
    QPointer<PlayerButton> m_start;
    QPointer<QLabel> m_didPlayTimeLabel;
    QPointer<QLabel> m_willPlayTimeLabel;
    QPointer<QLabel> m_titleLabel;
    QString m_didPlayTime;
    QString m_willPlayTime;
    QPointer<PlayerTimer> m_time;
    qint64 m_totalTime = 0;
    qint64 m_didPlaySeconds = 0;
    qint64 m_willPlaySeconds = 0;
    QPointer<HVPlayMediaView> m_playView;
    QPointer<QLabel> m_willPlayTimeLabel_s;
    QPointer<QLabel> m_didPlayTimeLabel_s;
    QPointer<PlayerSlider> m_slider_s;
    QPointer<PlayerButton> m_play_pause_btn;
    QPointer<PlayerButton> m_fullScreen_btn;
    QPointer<ActivityIndicatorView> m_indicatorView;
    QPointer<AlertView> m_noInternetAlert;
    int m_reachabilityListener = 0;
    bool m_contentBuilt = false;
};
