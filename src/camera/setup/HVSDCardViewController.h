#pragma once

#include "KDBaseViewController.h"

#include <QVariantList>

class AlertView;
class QLabel;
class QXProgressView;
class SettingsImageButton;

// How full the camera's memory card is (free and total space, the used share
// as a percentage and a bar) and its formatting. Unfinished downloads of camera
// files are abandoned, after a warning, before the card is formatted.
class HVSDCardViewController : public KDBaseViewController
{
    Q_OBJECT
public:
    static constexpr int kFormatTag = 1111;
    static constexpr int kFormatWithDownloadsTag = 2222;

    explicit HVSDCardViewController(QWidget *parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void viewInit();
    void getSpace();
    void dealNumber();
    void formatSDCard();
    void alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex);

    void socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply) override;
    void socketServeFail(KDSocketServe *serve, const QVariantMap &reply) override {}

    // The used share of a card, 0 to 1; 0 for a card without a known size.
    static double usedShare(qint64 totalKb, qint64 freeKb);
    // Whether the download list holds a task that is not finished yet.
    static bool hasUnfinishedDownloads();

    QVariantList mutArrSpace() const { return m_mutArrSpace; }
    QLabel *labelSapce() const { return m_labelSapce; }
    QLabel *labelProgress() const { return m_labelProgress; }
    QXProgressView *progress() const { return m_progress; }
    SettingsImageButton *formatButton() const { return m_formatButton; }
    double shownProgress() const { return m_shownProgress; }

private:
    static void abandonDownloads();

    QVariantList m_mutArrSpace;
    QLabel *m_labelSapce = nullptr;
    QLabel *m_labelProgress = nullptr;
    QXProgressView *m_progress = nullptr;
    SettingsImageButton *m_formatButton = nullptr;
    double m_shownProgress = 0;
};
