#pragma once

#include <QLabel>
#include <QWidget>

// The phone storage bar under the download lists: red-orange for the used part,
// the free part dark from the right, and "free / total" text over it.
class HVProgressView : public QWidget
{
    Q_OBJECT
public:
    HVProgressView(const QRect &frame, const QString &total, const QString &free, double fraction,
                   QWidget *parent = nullptr);

    // fraction = free space / total space.
    void setProgressDestatileTotalDestatileFree(double fraction, const QString &total, const QString &free);

    QWidget *progressView() const { return m_progressView; }
    QLabel *destatileLabel() const { return m_destatileLabel; }

private:
    static QString text(const QString &total, const QString &free);
    QWidget *m_progressView = nullptr;
    QLabel *m_destatileLabel = nullptr;
};
