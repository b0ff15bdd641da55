#pragma once

#include <QWidget>

class ClockTimer;

// The platform's large white activity indicator: twelve spokes turning while it
// animates, 37 points square.
class ActivityIndicatorView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSide = 37;

    explicit ActivityIndicatorView(QWidget *parent = nullptr);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
    // Centres the indicator on a point of its parent.
    void setCenter(const QPoint &center);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ClockTimer *m_timer;
    int m_step = 0;
};
