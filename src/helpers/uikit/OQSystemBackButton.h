#pragma once

#include <QAbstractButton>

class QLabel;

// The back button: an arrow and the word "Back", 60 x 44 points. Users add
// their own click action.
class OQSystemBackButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit OQSystemBackButton(QWidget *parent = nullptr);
    // The same button at another size, its arrow and word in the frames given
    // (a navigation bar's left button is 80 x 60 points).
    OQSystemBackButton(const QSize &size, const QRect &arrowFrame, const QRect &labelFrame, QWidget *parent = nullptr);
    QLabel *arrowView() const { return m_arrow; }
    QLabel *titleLabel() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *) override {}

private:
    void updateHighlight();
    QLabel *m_arrow;
    QLabel *m_label;
};
