#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class ControllerView;
class MoviePlayerController;
class PlayerTimer;

// The movie view of the video player: holds the control overlay, runs its fade
// timer, and gives access to the one movie player of the process.
class HVPlayMediaView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHideIntervalMs = 550;
    static constexpr double kFadeStep = 0.04;

    // The process-wide movie player, made at the first call and kept to the end.
    static MoviePlayerController *sharedManager();
    // A new movie view (empty frame) with a new overlay of (0, 0, W, W * 9 / 16),
    // every control at alpha 0, and its fade timer running.
    static HVPlayMediaView *initPlayer(QWidget *parent = nullptr);

    // Plays a URL text on the shared player: a web address, a file, or an
    // album asset URL ("assets-library://...").
    void startPlayback(const QString &urlString);
    // One fade step: every control 0.04 more transparent.
    void hideSlowly();
    // A touch on the slider or the play/stop button: controls fully visible,
    // the fade starts over.
    void sliderViewTouched();
    void startTouched();

    ControllerView *controls() const { return m_controls; }
    PlayerTimer *hideTimer() const { return m_hideTimer; }

private:
    explicit HVPlayMediaView(QWidget *parent);
    void showAndRestartFade();

    QPointer<ControllerView> m_controls;
    PlayerTimer *m_hideTimer = nullptr;
};
