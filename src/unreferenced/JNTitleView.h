#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

// A section's title bar: the title on the left and a "more" button with its
// arrow on the right. Setting needButton to NO and having the bar drawn takes
// the "more" part away for good.
class JNTitleView : public QWidget
{
    Q_OBJECT
public:
    JNTitleView(const QString &title, const QRect &frame, QWidget *parent = nullptr);

    void setLeftTitle(const QString &title);
    bool needButton() const { return m_needButton; }
    void setNeedButton(bool need) { m_needButton = need; }
    QLabel *label() const { return m_label; }
    QPushButton *moreButton() const { return m_moreButton; }
    QLabel *moreImageView() const { return m_moreImageView; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_needButton = true;
    QPointer<QLabel> m_label;
    QPointer<QPushButton> m_moreButton;
    QPointer<QLabel> m_moreImageView;
};
