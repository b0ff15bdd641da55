/*
 * Sends the stored firmware file to the camera and then tells the camera to install it.
 * viewDidLoad announces the file with its size and checksum, and the camera's PutFile reply starts
 * the transfer and the turning circle. The install command has two triggers, the camera's
 * put_file_complete event and a delay that starts at 100 percent; m_isSend lets just one of them
 * through. A failed transfer blocks both and leads back to the previous screen. Leaving the screen
 * cancels the pending command and undoes what was switched on for the transfer.
 */
#include "JNFirmUploadingViewController.h"

#include "AlertView.h"
#include "CameraMessages.h"
#include "Clock.h"
#include "FirmwareArt.h"
#include "FirmwareTransport.h"
#include "HVErrorUtil.h"
#include "HVSendCommandHandler.h"
#include "IdleTimer.h"
#include "JNSettingProperties.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "Logging.h"
#include "MainScreen.h"
#include "MainThread.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "OQRetrieveFileSize.h"
#include "OQSystemBackButton.h"
#include "ViewControllerHUD.h"

#include <QLabel>

namespace {
// The delayed install command is scheduled, queried and cancelled under this one key, so the three
// places must go on using the same value.
const QString kUpdateKey = QStringLiteral("updateFirmware");
const QString kFileObserver = QStringLiteral("firmwareUploadEvents");
const QColor kBackground(22, 143, 188);
} // namespace

JNFirmUploadingViewController::JNFirmUploadingViewController(QWidget *parent) : KDBaseViewController(parent)
{
    setObjectName(QStringLiteral("JNFirmUploadingViewController"));
}

JNFirmUploadingViewController::~JNFirmUploadingViewController()
{
    // The socket is shared and lives on, so it must let go of this screen before the screen is
    // gone.
    KDSocketServe::forgetDelegate(this);
}

void JNFirmUploadingViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    m_isSend = false;
    KDSocketServe *serve = KDSocketServe::sharedSocketServe();
    serve->setDelegate(this);

    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true, true);
    // The whole screen in the content's colour, so the white back button shows above it.
    setStyleSheet(QStringLiteral("JNFirmUploadingViewController { background: rgb(22, 143, 188); }"));
    setAttribute(Qt::WA_StyledBackground);

    const int w = MainScreen::width();
    const int h = MainScreen::height();
    m_backButton = new OQSystemBackButton(this);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setGeometry(10, 20, 80, 60);
    connect(m_backButton, &QAbstractButton::clicked, this, [this] { beforeGoback(); });

    HVTouchScrollView *content = scrolleView();
    // Starts at 64 to leave the top to the back button; the circle and the labels below use
    // coordinates inside this view.
    content->setGeometry(0, 64, w, h - 64);
    content->setStyleSheet(QStringLiteral("background: rgb(22, 143, 188);"));
    m_circle = new FirmwareCircleView(FirmwareArt::imageNamed(QStringLiteral("pxw_downloading")), content);
    m_circle->setObjectName(QStringLiteral("circle"));
    m_circle->setGeometry((w - 149) / 2, 100, 149, 149);
    const QPoint centre = m_circle->geometry().center();

    m_labelPercentage = new QLabel(QStringLiteral("0%"), content);
    m_labelPercentage->setObjectName(QStringLiteral("labelPercentage"));
    m_labelPercentage->setAlignment(Qt::AlignCenter);
    m_labelPercentage->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 17px;"));
    QRect frame(0, 0, 100, 50);
    frame.moveCenter(centre);
    m_labelPercentage->setGeometry(frame);

    m_labelInfo = new QLabel(content);
    m_labelInfo->setObjectName(QStringLiteral("labelInfo"));
    // The lines start below the circle: centred 100 points under its centre,
    // three lines would already touch the ring.
    m_labelInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_labelInfo->setWordWrap(true);
    m_labelInfo->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 17px;"));
    // 200 wide and starting 100 to the left of the circle's centre, so the text is centred under
    // it.
    m_labelInfo->setGeometry(centre.x() - 100, m_circle->geometry().bottom() + FirmwareCircleView::kTextGap, 200, 200);
    showInfo(QStringLiteral("firm_connecting"));
    // The button reaches down to row 79 while the content begins at 64, and the content came later
    // than the button, so without this it could cover the button's lower part.
    m_backButton->raise();

    // Only prepared here; the circle starts turning when the camera accepts the file.
    m_circleTimer = new ClockTimer(this);
    m_circleTimer->setInterval(FirmwareCircleView::kTickMs);
    connect(m_circleTimer, &ClockTimer::timeout, this, [this] { rotateViewww(); });

    // Read afresh rather than passed in by the screen before, so the record and the file have to
    // be tested again here.
    const std::optional<JNSettingProperties> record = JNSettingProperties::stored();
    m_fileName = record ? record->downloadedFileName : QString();
    m_filePath = FirmwareTransport::pathInFolder(m_fileName);
    m_fileTotalSize = OQRetrieveFileSize::fileSizeAtPath(m_filePath);
    // The socket gets the total size before the transfer begins, and the same number is announced
    // to the camera below.
    serve->setSize(m_fileTotalSize);
    if (!record || m_fileTotalSize == 0) {
        // The file went away after the information screen checked it: nothing
        // is announced, and the back button leads out.
        qCWarning(lcFirmware).noquote() << "firmware upload not started:"
                                        << (record ? QStringLiteral("the file %1 is missing or empty").arg(m_filePath)
                                                   : QStringLiteral("no firmware record is stored"));
        auto *alert = new AlertView(localized("firm_mistake"), localized("firm_not_supported"), localized("firm_sure"),
                                    {}, nullptr, window());
        alert->setObjectName(QStringLiteral("noFileAlert"));
        alert->show();
        return;
    }
    HVSendCommandHandler::takeIdelSendMsg_Id();
    HVSendCommandHandler::cdTempFuse_d();
    // The record is known to exist here because of the return above. This only announces the file;
    // its bytes follow when the PutFile reply arrives.
    HVSendCommandHandler::putFirmPackageWithSizeMd5sum(qint64(m_fileTotalSize), record->md5Code);
}

void JNFirmUploadingViewController::viewWillAppear(bool animated)
{
    KDBaseViewController::viewWillAppear(animated);
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    // Added on each appearance, because viewWillDisappear takes the observers away.
    NotificationCenter::defaultCenter().addObserver(
        this, LinkNotification::Video, [this](const Notification &n) { fileVCGetNotification(n.object.toMap()); });
    // Switched off only while this screen is shown; viewWillDisappear has to switch it on again.
    IdleTimer::setDisabled(true);
}

void JNFirmUploadingViewController::viewWillDisappear(bool animated)
{
    // Removes this screen's camera-event observers, the banner's and the upload's alike.
    KDBaseViewController::viewWillDisappear(animated);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(false, false);
    // A pending update command belongs to this screen on this session: once
    // the screen is left it must not reach the camera.
    Delayed::cancel(this, kUpdateKey);
    // The counterpart of takeIdelSendMsg_Id in viewDidLoad.
    HVSendCommandHandler::quitIdelSendMsg_Id();
    IdleTimer::setDisabled(false);
}

void JNFirmUploadingViewController::viewDidDisappear(bool animated)
{
    KDBaseViewController::viewDidDisappear(animated);
    stopCircle();
}

// Keeps the key as well as showing its text, so that the present stage can be compared without
// depending on the language.
void JNFirmUploadingViewController::showInfo(const QString &key)
{
    m_infoKey = key;
    if (m_labelInfo)
        m_labelInfo->setText(localized(key));
}

void JNFirmUploadingViewController::stopCircle()
{
    if (m_circleTimer)
        m_circleTimer->stop();
}

void JNFirmUploadingViewController::rotateViewww()
{
    if (m_circle)
        m_circle->setAngle(FirmwareCircleView::nextSharedAngle());
}

void JNFirmUploadingViewController::socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply)
{
    switch (reply.value(QStringLiteral("msg_id")).toInt()) {
    case CameraMsg::PutFile:
        // From here on beforeGoback no longer lets the user leave, as the camera is about to
        // receive data.
        m_uploadStarted = true;
        serve->uploadFileToCamera(m_filePath);
        if (m_circleTimer)
            m_circleTimer->start();
        break;
    case CameraMsg::UpdateFirmware: {
        // Both are fetched before the pop: afterwards this screen may no longer belong to the
        // window that is to carry the alert.
        NavigationController *nav = navigationController();
        QWidget *host = window();
        if (nav)
            nav->popToRootViewControllerAnimated(true);
        auto *alert = new AlertView(localized("firm_success_title"), localized("firm_success_message"),
                                    localized("sns_confirm"), {}, nullptr, host);
        alert->setObjectName(QStringLiteral("updateSuccessAlert"));
        alert->show();
        break;
    }
    default:
        break;
    }
}

void JNFirmUploadingViewController::socketServeFail(KDSocketServe *, const QVariantMap &reply)
{
    // A failed RecordTime command has no bearing on the upload, so the user is not told about it.
    if (reply.value(QStringLiteral("msg_id")).toInt() == CameraMsg::RecordTime)
        return;
    const QString text = HVErrorUtil::showErrorWithCommend(reply.value(QStringLiteral("rval")).toInt());
    // The text "0" is no message for the user, so such a failure passes without an alert. No
    // failure reported here stops the transfer or leaves the screen.
    if (text == QLatin1String("0"))
        return;
    auto *alert = new AlertView(localized("firm_mistake"), text, localized("firm_sure"), {}, nullptr, window());
    alert->setObjectName(QStringLiteral("commandFailAlert"));
    alert->show();
}

// Follows the transfer. The exact comparison with 100.0 matters: 99.96 is already shown as
// "100.0%" but does not yet start the delay.
void JNFirmUploadingViewController::refreshUIonSocketWithPercent(AsyncSocket *, double percent)
{
    // Progress comes in many times, so the text is set only when the stage changes.
    if (m_infoKey != QLatin1String("firm_updating"))
        showInfo(QStringLiteral("firm_updating"));
    if (m_labelPercentage)
        m_labelPercentage->setText(QString::asprintf("%.1f%%", percent));
    if (percent != 100.0)
        return;
    stopCircle();
    showInfo(QStringLiteral("firm_willUpdateIn5s"));
    // Tied to this screen (cancelled when it is left) and to this session.
    const int token = KDSocketServe::sharedSocketServe()->tokenNumber();
    Delayed::perform(this, kUpdateKey, kUpdateDelayMs, [this, token] {
        if (KDSocketServe::sharedSocketServe()->tokenNumber() == token)
            sendUpdateOnce();
    });
}

bool JNFirmUploadingViewController::isUpdatePending() const
{
    // The cast is there because isPending is asked from a const method; the screen itself is not
    // changed.
    return Delayed::isPending(const_cast<JNFirmUploadingViewController *>(this), kUpdateKey);
}

// Both triggers end here. The flag is set before sending, so whichever comes second does nothing.
void JNFirmUploadingViewController::sendUpdateOnce()
{
    if (m_isSend)
        return;
    m_isSend = true;
    HVSendCommandHandler::updateFirmware();
}

void JNFirmUploadingViewController::fileVCGetNotification(const QVariantMap &event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("put_file_complete")) {
        // The camera has confirmed the file, so there is no need to wait for the delay. If that is
        // still running, it later finds m_isSend set.
        sendUpdateOnce();
    } else if (type == QLatin1String("put_file_fail")) {
        qCWarning(lcFirmware).noquote() << "the camera refused the firmware upload of" << m_filePath
                                        << "(event put_file_fail)";
        showUploadFailed();
    }
}

// The file did not reach the camera whole, whichever side stopped it.
void JNFirmUploadingViewController::uploadFailedWithReason(const QString &)
{
    // The reason is not shown; the user gets the same alert as when the camera reports the
    // failure.
    showUploadFailed();
}

void JNFirmUploadingViewController::showUploadFailed()
{
    // The camera's event and the socket can both report the same failure, and a second alert on
    // top of the first is avoided here.
    if (m_failAlert)
        return;
    // Nothing has been sent; the flag is set so that a late put_file_complete cannot start an
    // installation after a failed transfer. Cancelling the delay closes the other way.
    m_isSend = true;
    Delayed::cancel(this, kUpdateKey);
    stopCircle();
    QPointer<JNFirmUploadingViewController> self(this);
    auto *alert = new AlertView(
        localized("firm_putFileFail"), localized("firm_putFileFailToDo"), localized("firm_sure"), {},
        [self](AlertView *, int) {
            // The user goes back only after answering the alert. The screen may have been deleted
            // or taken off its navigation controller by then, hence both tests.
            if (self && self->navigationController())
                self->navigationController()->popViewControllerAnimated(true);
        },
        window());
    alert->setObjectName(QStringLiteral("putFileFailAlert"));
    m_failAlert = alert;
    alert->show();
}

// Before the PutFile reply this simply goes back. After it the button only shows a hint, and the
// screen is left through the success reply or the failure alert.
void JNFirmUploadingViewController::beforeGoback()
{
    // Until the file is on its way nothing on the camera depends on this
    // screen, so a refused preparation does not trap the user here.
    if (!m_uploadStarted) {
        if (NavigationController *nav = navigationController())
            nav->popViewControllerAnimated(true);
        return;
    }
    ViewControllerHUD::showHint(localized("firm_quit"));
}
