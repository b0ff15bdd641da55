#pragma once

#include <QColor>
#include <QWidget>

// A ring that fills clockwise from the top with a progress from 0 to 1: the
// loading indicator of the photo pages and their grid cells.
class CircularProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit CircularProgressView(QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    // Values outside 0 ... 1 are held at the nearer end.
    void setProgress(double progress);
    // Ring thickness as a share of the radius.
    double thicknessRatio() const { return m_thickness; }
    void setThicknessRatio(double ratio);
    bool roundedCorners() const { return m_rounded; }
    void setRoundedCorners(bool rounded);
    void setTrackTintColor(const QColor &color);
    void setProgressTintColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
    double m_thickness = 0.1;
    bool m_rounded = false;
    QColor m_track = QColor(255, 255, 255, 80);
    QColor m_fill = Qt::white;
};
