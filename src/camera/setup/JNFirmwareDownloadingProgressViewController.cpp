/*
 * Shows the state of the firmware download in two labels and a button. They are fed by a check of
 * the stored record at each appearance and by the Loading and Loaded notifications while the
 * screen is visible. The button only asks the background downloader to start; the labels change
 * when its notifications arrive. Leaving the screen ends the observing, not the download.
 */
#include "JNFirmwareDownloadingProgressViewController.h"

#include "AlertView.h"
#include "FirmwareArt.h"
#include "FirmwareNames.h"
#include "JNFirmwareBackgroundDownload.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "OQSystemBackButton.h"
#include "ReachabilityMonitor.h"
#include "ViewControllerHUD.h"

#include <QLabel>

JNFirmwareDownloadingProgressViewController::JNFirmwareDownloadingProgressViewController(QWidget *parent)
    : JNFatherRotatingViewController(parent)
{
    setObjectName(QStringLiteral("JNFirmwareDownloadingProgressViewController"));
}

JNFirmwareDownloadingProgressViewController::~JNFirmwareDownloadingProgressViewController()
{
    // The observers capture this, so none may remain once the screen is gone.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void JNFirmwareDownloadingProgressViewController::viewDidLoad()
{
    JNFatherRotatingViewController::viewDidLoad();
    connect(backButton(), &QAbstractButton::clicked, this, [this] { back(); });
    labelPercentage()->setText(QStringLiteral("0.0%"));
    labelInfo()->setText(localized("firm_wifiWillDownload"));
    setupBtn_update();
    btnUpdate()->setText(localized("sns_download_firmware_renew"));
    // Hidden until the check has found a record whose file is missing or damaged.
    btnUpdate()->setVisible(false);
    connect(btnUpdate(), &QAbstractButton::clicked, this, [this] { updateBtnClicked(); });
}

void JNFirmwareDownloadingProgressViewController::viewWillAppear(bool animated)
{
    JNFatherRotatingViewController::viewWillAppear(animated);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Keeps a repeated appearance from registering the handlers twice.
    center.removeObserver(this);
    center.addObserver(this, FirmwareNotification::Loaded, [this](const Notification &n) { downloadFinished(n); });
    center.addObserver(this, FirmwareNotification::Loading, [this](const Notification &n) { downloading(n); });
    startCheck();
}

void JNFirmwareDownloadingProgressViewController::startCheck()
{
    // The stored record hashes its file off the main thread; the labels
    // change back here.
    const int appearance = ++m_appearance;
    // A count, not a flag: leaving and returning quickly can leave two checks under way, and the
    // first to end must not report both as finished.
    ++m_checksRunning;
    const std::optional<JNSettingProperties> record = JNSettingProperties::stored();
    // Without a record an empty one is checked, so a single callback handles all three outcomes.
    const JNSettingProperties candidate = record.value_or(JNSettingProperties());
    candidate.verifyDownloadedFile(this, [this, appearance, record](bool whole) {
        --m_checksRunning;
        // A check begun at appearance 1 finds 3 here after the user left (2) and came back (3),
        // and must not overwrite the newer state.
        if (appearance != m_appearance)
            return;
        m_localObject = record;
        if (!record) {
            labelInfo()->setText(localized("firm_not_connected_camera"));
            btnUpdate()->setVisible(false);
        } else if (whole) {
            labelPercentage()->setText(QStringLiteral("100.0%"));
            labelInfo()->setText(localized("firm_finishDownloadShort"));
            btnUpdate()->setVisible(false);
        } else {
            // If a download is already running, the next Loading notification hides the button
            // again.
            btnUpdate()->setVisible(true);
        }
    });
}

void JNFirmwareDownloadingProgressViewController::viewWillDisappear(bool animated)
{
    JNFatherRotatingViewController::viewWillDisappear(animated);
    NotificationCenter::defaultCenter().removeObserver(this);
    // Makes a check still under way drop its result.
    ++m_appearance;
    stopTimer();
}

void JNFirmwareDownloadingProgressViewController::back()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void JNFirmwareDownloadingProgressViewController::updateBtnClicked()
{
    m_localObject = JNSettingProperties::stored();
    switch (ReachabilityMonitor::sharedManager().networkReachabilityStatus()) {
    case ReachabilityMonitor::ReachableViaWiFi:
        JNFirmwareBackgroundDownload::singletonPattern()->checkServerFirmwareVersionAndDownload(true);
        break;
    case ReachabilityMonitor::ReachableViaWWAN: {
        auto *alert = new AlertView(
            localized("firm_warning"), localized("firm_wwan"), localized("firm_notDownload"),
            {localized("firm_continueDownload")},
            [](AlertView *, int index) {
                // Button 0 declines. Any other passes true, whereas the downloader's own cellular
                // check passes false and stops running downloads.
                if (index != 0)
                    JNFirmwareBackgroundDownload::singletonPattern()->checkServerFirmwareVersionAndDownload(true);
            },
            window());
        alert->setObjectName(QStringLiteral("cellularWarning"));
        alert->show();
        break;
    }
    default:
        ViewControllerHUD::showHint(localized("sns_network_error"));
        break;
    }
}

void JNFirmwareDownloadingProgressViewController::downloading(const Notification &notification)
{
    // A fraction of 0.456 shows as "45.6%"; while the size is unknown it stays at "0.0%".
    labelPercentage()->setText(QString::asprintf("%.1f%%", double(notification.object.toFloat() * 100.0f)));
    labelInfo()->setText(localized("firm_downloading"));
    // Loading arrives many times per download, but the timer is set up only once.
    if (!isTimerRunning())
        setupTimer();
    // Another press would cancel the running transfer and start it again.
    btnUpdate()->setVisible(false);
}

void JNFirmwareDownloadingProgressViewController::downloadFinished(const Notification &)
{
    // Loaded is posted only after the MD5 has matched. It can come without any Loading before it,
    // when a whole file was already there, so both labels are set here.
    labelPercentage()->setText(QString::asprintf("%.1f%%", 100.0));
    labelInfo()->setText(localized("firm_finishDownloadShort"));
    stopTimer();
}
