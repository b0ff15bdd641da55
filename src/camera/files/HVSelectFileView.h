#pragma once

#include "WeakDelegate.h"

#include <QPushButton>
#include <QWidget>

class HVSelectFileView;

// Told which button of the select bar was tapped, by the button's tag.
class HVSelectFileViewDelegate
{
public:
    virtual ~HVSelectFileViewDelegate() = default;
    virtual void selectFileViewClickedButtonAtIndex(HVSelectFileView *view, int index) = 0;
};

// The bar over the file browser's top while photos are selected: cancel on
// the left, the selection count in the middle, select all (or none) on the
// right. Its user places it and gives it its colour; texts after creation
// come from the user too.
class HVSelectFileView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCancelTag = 10086;
    static constexpr int kSelectAllTag = 10087;

    explicit HVSelectFileView(QWidget *parent = nullptr);
    HVSelectFileView(const QRect &frame, QWidget *parent = nullptr);

    void initView();
    void actionClick(QPushButton *button);

    bool isAll() const { return m_isAll; }
    void setIsAll(bool value) { m_isAll = value; }
    QPushButton *labelTitle() const { return m_labelTitle; }
    QPushButton *buttonSelectAll() const { return m_buttonSelectAll; }
    QPushButton *buttonCancel() const { return m_buttonCancel; }
    HVSelectFileViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(HVSelectFileViewDelegate *delegate) { m_delegate.set(delegate); }

    static int tagOf(const QWidget *button);

private:
    bool m_isAll = false;
    QPushButton *m_buttonCancel = nullptr;
    QPushButton *m_labelTitle = nullptr;
    QPushButton *m_buttonSelectAll = nullptr;
    WeakDelegate<HVSelectFileViewDelegate> m_delegate;
};
