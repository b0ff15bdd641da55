#pragma once

#include "MoviePlayerController.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;

// The system's full-screen movie screen: a player of its own over the whole
// window, with the platform's controls (Done, play/pause, position). Presented
// over whatever the window shows; Done stops the movie and takes it away.
class MoviePlayerViewController : public QWidget
{
    Q_OBJECT
public:
    explicit MoviePlayerViewController(const QUrl &contentURL, QWidget *parent = nullptr);
    ~MoviePlayerViewController() override;

    MoviePlayerController *moviePlayer() const { return m_player; }
    // Covers the window of view and raises itself.
    void presentOver(QWidget *view);
    // Stops the movie and goes (deleted later).
    void dismiss();
    // The one presented now, if any.
    static MoviePlayerViewController *presented();

    QPushButton *doneButton() const { return m_done; }
    QPushButton *playPauseButton() const { return m_playPause; }
    QLabel *timeLabel() const { return m_time; }

Q_SIGNALS:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    MoviePlayerController *m_player;
    QWidget *m_bar;
    QPushButton *m_done;
    QPushButton *m_playPause;
    QLabel *m_time;
    QPointer<QWidget> m_window;
};
