/*
 * Shows a movie over a whole window, with a bar for closing, playing or pausing, and the time.
 * presentOver() moves the screen into the window of the given view and registers it as the current
 * one; dismiss() stops the player, announces the end and schedules deletion. New frames and
 * playback state notifications both lead to refresh(), which rebuilds the texts from the player.
 * The event filter follows the window's size, and resizeEvent() then places the children.
 */
#include "MoviePlayerViewController.h"

#include "NotificationCenter.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace {
QPointer<MoviePlayerViewController> &current()
{
    // A guarded pointer, so presented() returns null once the screen has been deleted, even
    // without dismiss().
    static QPointer<MoviePlayerViewController> screen;
    return screen;
}

QString clock(double seconds)
{
    // Fractions are dropped and minutes do not roll over into hours: 75.9 gives 01:15 and 3725
    // gives 62:05.
    const qint64 s = qint64(seconds);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

MoviePlayerViewController::MoviePlayerViewController(const QUrl &contentURL, QWidget *parent)
    : QWidget(parent), m_player(new MoviePlayerController(contentURL, this))
{
    setObjectName(QStringLiteral("moviePlayerViewController"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#moviePlayerViewController { background: black; }"));
    // view() makes the widget without a parent, so the screen adopts it. It comes before the bar
    // because later children are stacked on top.
    m_player->view()->setParent(this);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("movieControls"));
    m_bar->setAttribute(Qt::WA_StyledBackground, true);
    m_bar->setStyleSheet(QStringLiteral("#movieControls { background: rgba(30, 30, 30, 200); } QPushButton, QLabel "
                                        "{ color: white; font-size: 15px; border: none; background: transparent; }"));
    m_done = new QPushButton(QStringLiteral("Done"), m_bar);
    m_done->setObjectName(QStringLiteral("movieDoneButton"));
    m_playPause = new QPushButton(m_bar);
    m_playPause->setObjectName(QStringLiteral("moviePlayPauseButton"));
    m_time = new QLabel(m_bar);
    m_time->setObjectName(QStringLiteral("movieTimeLabel"));
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    connect(m_done, &QPushButton::clicked, this, &MoviePlayerViewController::dismiss);
    connect(m_playPause, &QPushButton::clicked, this, [this] {
        if (m_player->playbackState() == MoviePlayerController::Playing)
            m_player->pause();
        else
            m_player->play();
    });
    connect(m_player, &MoviePlayerController::frameShown, this, &MoviePlayerViewController::refresh);
    NotificationCenter::defaultCenter().addObserver(this, MoviePlayerController::PlaybackStateDidChangeNotification,
                                                    [this](const Notification &n) {
                                                        // The observer is registered without naming a
                                                        // player, so changes of other players have to be
                                                        // sorted out here.
                                                        if (n.objectAs<MoviePlayerController>() == m_player)
                                                            refresh();
                                                    });
    refresh();
}

MoviePlayerViewController::~MoviePlayerViewController()
{
    // The observer's callback captures this, so it must not stay registered after the screen is
    // gone.
    NotificationCenter::defaultCenter().removeObserver(this);
}

MoviePlayerViewController *MoviePlayerViewController::presented()
{
    return current().data();
}

void MoviePlayerViewController::presentOver(QWidget *view)
{
    m_window = view ? view->window() : nullptr;
    if (!m_window)
        return;
    // setParent() hides a widget, so show() has to follow it, and raise() puts the screen above
    // the window's other children.
    setParent(m_window);
    m_window->installEventFilter(this);
    setGeometry(m_window->rect());
    show();
    raise();
    current() = this;
}

void MoviePlayerViewController::dismiss()
{
    m_player->stop();
    hide();
    // Another screen may have been presented since; its registration must survive the closing of
    // this one.
    if (current() == this)
        current() = nullptr;
    // Emitted while the object is still alive, so directly connected slots can use the screen and
    // its player.
    Q_EMIT dismissed();
    deleteLater();
}

bool MoviePlayerViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        setGeometry(m_window->rect());
    return QWidget::eventFilter(watched, event);
}

void MoviePlayerViewController::resizeEvent(QResizeEvent *)
{
    m_player->view()->setGeometry(rect());
    m_bar->setGeometry(0, height() - 54, width(), 54);
    // The controls are placed in the bar's own coordinates: 5 above, 44 of height and 5 below fill
    // its 54.
    m_done->setGeometry(10, 5, 64, 44);
    m_playPause->setGeometry(width() / 2 - 40, 5, 80, 44);
    m_time->setGeometry(width() - 130, 5, 120, 44);
}

void MoviePlayerViewController::refresh()
{
    // Every state other than Playing offers Play, matching what a click on the button does.
    m_playPause->setText(m_player->playbackState() == MoviePlayerController::Playing ? QStringLiteral("Pause")
                                                                                     : QStringLiteral("Play"));
    m_time->setText(clock(m_player->currentPlaybackTime()) + QStringLiteral(" / ") + clock(m_player->duration()));
}
