#pragma once

#include "ADPageControl.h"
#include "CommunityScrollView.h"
#include "WeakDelegate.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QWidget>

class ClockTimer;
class QAbstractButton;

class ADScrollPagingViewDelegate
{
public:
    virtual ~ADScrollPagingViewDelegate() = default;
    // sender's "tag" property is the tapped item's index.
    virtual void scrollPagingViewWithButtons(QAbstractButton *sender) = 0;
};

// The square's picture carousel: one picture per item ("thumbnailUrl") side by
// side on a paged strip, one page on every 4 s, from the last back to the
// first, the current page in dots, a tapped page to the delegate. The next
// advance comes 4 s after the strip last moved, whoever moved it. It runs for
// as long as it exists.
class ADScrollPagingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAdvanceMs = 4000;

    explicit ADScrollPagingView(QWidget *parent = nullptr);
    ~ADScrollPagingView() override;

    // Builds the strip and the dots at the view's current size and starts the
    // timer. Once per carousel.
    void setCarousel(const QVariantList &pictures);
    void nextPage();
    void onButtonTapped(QAbstractButton *button);

    const QVariantList &pictures() const { return m_pictures; }
    ADPageControl *pageControl() const { return m_pageControl; }
    CommunityScrollView *scrollView() const { return m_scrollView; }
    const QList<QPointer<QLabel>> &imageViews() const { return m_imageViews; }
    qint64 currentPage() const { return m_currentPage; }
    bool isTimerRunning() const;

    ADScrollPagingViewDelegate *delegateInADScrollPagingView() const { return m_delegate.get(); }
    void setDelegateInADScrollPagingView(ADScrollPagingViewDelegate *delegate) { m_delegate.set(delegate); }

private:
    void setupScrollView();
    // Page i: its button and, over it, its picture.
    void addPage(int i);
    void setupPageControl();
    void scrollViewDidScroll();
    void restartTimer();

    QVariantList m_pictures;
    QPointer<ADPageControl> m_pageControl;
    WeakDelegate<ADScrollPagingViewDelegate> m_delegate;
    QPointer<CommunityScrollView> m_scrollView;
    ClockTimer *m_timer;
    QList<QPointer<QLabel>> m_imageViews;
    qint64 m_currentPage = 0;
};
