#pragma once

#include "ADPageControl.h"
#include "JNFatherViewController.h"

#include <QPointer>

class QPushButton;

// Three pages that show how to follow the WeChat service account: scan the
// code, take it from the album, follow the account. The pages page sideways
// under the user's finger; closing returns to the community settings table.
class JNWechatGuidingViewController : public JNFatherViewController
{
    Q_OBJECT
public:
    static constexpr int kPages = 3;

    explicit JNWechatGuidingViewController(QWidget *parent = nullptr);

    void viewDidLoad() override;
    void setupPageControl();
    // pageNumber from 1; buttonImage empty for no button.
    void setupViewWithPageNumberImageWithBtnImage(int pageNumber, const QString &image, const QString &buttonImage);
    void dismiss();
    void scrollViewDidScroll();

    ADPageControl *pageControl() const { return m_pageControl; }
    QPushButton *closeButton() const { return m_closeButton; }
    QPushButton *finishButton() const { return m_finishButton; }
    int contentOffsetX() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void settleOnPage();

    QPointer<ADPageControl> m_pageControl;
    QPointer<QPushButton> m_closeButton;
    QPointer<QPushButton> m_finishButton;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressOffset = 0;
};
