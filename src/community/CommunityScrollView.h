#pragma once

#include "RQScrollView.h"

#include <QPointer>

class ViewerAnimation;

// The community screens' scroll view (pager, grid, carousel strip, guide): the
// photo browser's scroll view, plus
// - drags that start on any child: a press still reaches the button or cell
//   under it, but once it moves past the drag distance it scrolls the
//   innermost scroll view that can move that way, and the child gets no tap;
// - a scroll report as a signal;
// - a content offset animated over a given time (linear).
class CommunityScrollView : public RQScrollView
{
    Q_OBJECT
public:
    explicit CommunityScrollView(QWidget *parent = nullptr);
    ~CommunityScrollView() override;

    // Moves to offset (kept inside the content) over durationMs, reporting
    // each step; a drag stops it.
    void setContentOffsetAnimated(const QPointF &offset, int durationMs);
    bool isOffsetAnimating() const;

Q_SIGNALS:
    void didScroll();
    void willBeginDragging();
    void didEndDecelerating();
    void layoutRequested();

protected:
    void scrollViewDidScroll() override;
    void scrollViewWillBeginDragging() override;
    void scrollViewDidEndDecelerating() override;
    void layoutSubviews() override;

private:
    QPointer<ViewerAnimation> m_offsetAnimation;
};
