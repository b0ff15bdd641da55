#pragma once

#include "CommunityScrollView.h"
#include "JNFatherViewController.h"

#include <QColor>
#include <QPointer>

class QAbstractButton;

// The three-page guide to joining the camera's Wi-Fi network, pushed by the
// footer camera button when the phone is not on it. The pages are swiped or
// stepped through with their buttons; the last page's button and the back
// button of every page close it. It changes nothing and opens nothing.
class JNGuidingViewController : public JNFatherViewController
{
    Q_OBJECT
public:
    static constexpr int kPageAnimationMs = 300;

    explicit JNGuidingViewController(QWidget *parent = nullptr);

    void viewDidLoad() override;

    void setupViewWithPageNumberBackgroundColorHeaderTitleDetailTitleCenterImageNameButtonTitle(
        qint64 pageNumber, const QColor &backgroundColor, const QString &headerTitle, const QString &detailTitle,
        const QString &centerImageName, const QString &buttonTitle);
    void nextPage(QAbstractButton *button);
    void popback();

    // The paged strip of the three pages (the screen's content scroll view).
    CommunityScrollView *pager() const { return m_pager; }

private:
    QPointer<CommunityScrollView> m_pager;
};
