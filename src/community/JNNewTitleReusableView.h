#pragma once

#include <QPointer>
#include <QWidget>

#include <QLabel>
#include <QPushButton>

// The hot-photo section's header: its title at the left and the "more" button
// at the right, on a clear background.
class JNNewTitleReusableView : public QWidget
{
    Q_OBJECT
public:
    explicit JNNewTitleReusableView(QWidget *parent = nullptr);

    QPushButton *moreButton() const { return m_moreButton; }
    QLabel *titleLabel() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QLabel> m_title;
    QPointer<QPushButton> m_moreButton;
};
