#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractScrollArea;
class QLabel;

// A footer under the end of a scroll area's content that asks for the next page.
// Dragging the content up past its end shows "pull to refresh", then "release to
// refresh" once the pull reaches kTriggerDistance; releasing there (or scrolling
// the wheel that far past the end) starts loading: the footer shows "refreshing"
// and calls the refresh handler, once, until its owner ends the loading state.
class PullUpFooter : public QWidget
{
    Q_OBJECT
public:
    enum State { Idle, Pulling, WillRefresh, Refreshing };
    static constexpr int kHeight = 50;
    static constexpr int kTriggerDistance = 55;

    // Attaches to area (a child of its viewport); it goes with the area.
    explicit PullUpFooter(QAbstractScrollArea *area);
    ~PullUpFooter() override;

    void setRefreshHandler(std::function<void()> handler) { m_handler = std::move(handler); }
    State state() const { return m_state; }
    bool isRefreshing() const { return m_state == Refreshing; }
    void beginRefreshing();
    void endRefreshing();
    // Detaches from the scroll area (the owner's clean-up).
    void free();
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool atEnd() const;
    void fingerLifted();
    void setState(State state);
    void setPull(int distance);
    void place();

    // The area, while it lives (a typed guard would be read mid-destruction).
    QAbstractScrollArea *area() const { return m_areaGuard ? m_area : nullptr; }
    QAbstractScrollArea *m_area;
    QPointer<QObject> m_areaGuard;
    QPointer<QWidget> m_viewport;
    QLabel *m_label;
    std::function<void()> m_handler;
    State m_state = Idle;
    bool m_dragging = false;
    QPoint m_pressPos;
    int m_pull = 0;
    int m_wheelPull = 0;
};
