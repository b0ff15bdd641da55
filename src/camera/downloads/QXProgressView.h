#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>

// Two-colour progress bar: a fill grows from the left over a track, and a
// centred text reads in the fill colour over the track and in the track colour
// over the fill. The caller hands in every setting; nothing is kept but the
// subviews.
class QXProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit QXProgressView(const QRect &frame = QRect(), QWidget *parent = nullptr);

    // Frame changes lay the subviews out again (the fill then covers the whole
    // bar until the next setProgress).
    void setFrame(const QRect &frame);
    void setNoColor(const QColor &color);
    void setPrsColor(const QColor &color);
    void setProgress(double fraction);
    void setText(const QString &text);
    void setTextFont(const QFont &font);
    void setBorderWidth(qint64 width);
    void setBorderColor(const QColor &color);

    QWidget *oneView() const { return m_oneView; }
    QLabel *oneLabel() const { return m_oneLabel; }
    QWidget *twoView() const { return m_twoView; }
    QLabel *twoLabel() const { return m_twoLabel; }

private:
    void qxInit();
    void qxFrame(const QSize &size);

    QWidget *m_twoView = nullptr;
    QLabel *m_twoLabel = nullptr;
    QWidget *m_oneView = nullptr;
    QLabel *m_oneLabel = nullptr;
    // The bar's rounded border, over the fills as a layer's border is: under
    // them a white track on a white card would have no edge at all.
    QWidget *m_border = nullptr;
    QColor m_noColor;
    QColor m_prsColor;
};
