#pragma once

#include "WeakDelegate.h"

#include <QWidget>

class HVEditView;
class QLabel;
class QPushButton;

// Told which button of the edit bar was tapped, by the button's tag.
class HVEditViewDelegate
{
public:
    virtual ~HVEditViewDelegate() = default;
    virtual void editViewClickedButtonAtIndex(HVEditView *view, int index) = 0;
};

// The camera side's bottom bar with a download and a delete button, each an
// icon with a caption under it; only the buttons take taps, the captions are
// labels. Users give it the screen width, a height of 64 at the bottom of their
// screen and the red background; it draws none itself.
class HVEditView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDownloadTag = 10088;
    static constexpr int kDeleteTag = 10089;

    explicit HVEditView(QWidget *parent = nullptr);
    HVEditView(const QRect &frame, QWidget *parent = nullptr);

    HVEditViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(HVEditViewDelegate *delegate) { m_delegate.set(delegate); }

    void initView();
    void actionClick(QPushButton *button);

    QPushButton *downloadButton() const { return m_download; }
    QPushButton *deleteButton() const { return m_delete; }
    QLabel *downloadLabel() const { return m_downloadLabel; }
    QLabel *deleteLabel() const { return m_deleteLabel; }
    // The tag a button carries ("tag" property).
    static int tagOf(const QWidget *button);

private:
    WeakDelegate<HVEditViewDelegate> m_delegate;
    QPushButton *m_download = nullptr;
    QPushButton *m_delete = nullptr;
    QLabel *m_downloadLabel = nullptr;
    QLabel *m_deleteLabel = nullptr;
};
