/*
 * Shows the stored firmware record and guards the way to the upload screen with two checks.
 * Pressing the button asks the camera for its battery state, and the reply, which arrives here as
 * the socket's delegate, either raises an alert or starts checkUpdateValid. That compares the
 * record's hardware code with the camera's serial number and has the file verified. Only a
 * positive answer pushes the upload screen, which reads the record again for itself.
 */
#include "JNFirmTipsViewController.h"

#include "AlertView.h"
#include "CameraMessages.h"
#include "DragScroller.h"
#include "FirmwareArt.h"
#include "HUD.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "HudQuickMessages.h"
#include "JNFirmUploadingViewController.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "ViewControllerHUD.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

JNFirmTipsViewController::JNFirmTipsViewController(QWidget *parent) : KDBaseViewController(parent)
{
    setObjectName(QStringLiteral("JNFirmTipsViewController"));
}

JNFirmTipsViewController::~JNFirmTipsViewController()
{
    // The shared socket outlives this screen, so it must not keep a pointer to it as its delegate.
    KDSocketServe::forgetDelegate(this);
}

// Skips the first character and takes the next three: "A123456" gives "123". Four characters are
// the least that contain positions 1 to 3.
QString JNFirmTipsViewController::hardwareCodeOfSerial(const QString &serialNumber)
{
    return serialNumber.size() >= 4 ? serialNumber.mid(1, 3) : QString();
}

void JNFirmTipsViewController::hideKeyWindowHUDs()
{
    QWidget *window = HudQuickMessages::lastWindow();
    // Repeats until no HUD is left, and does nothing when there is no window.
    while (window && HUD::hideHUDForView(window)) {
    }
}

void JNFirmTipsViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    // May hold no record. The screen is still built then, with an empty version and empty notes,
    // and checkUpdateValid has no stored record to offer.
    m_localFirmwareInfo = JNSettingProperties::stored();
    setTitle(localized("camera_firmware_upgrade"));

    const int w = MainScreen::width();
    const int h = MainScreen::height();
    // The bar takes the top of the screen; the content is laid below it.
    const int viewHeight = h - 44;
    QWidget *content = scrolleView();

    m_versionLabel =
        new QLabel(QStringLiteral(" %1:%2").arg(localized("firm_diary"),
                                                m_localFirmwareInfo ? m_localFirmwareInfo->firmwareCode : QString()),
                   content);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setGeometry(20, 0, w - 40, 44);
    QFont font = m_versionLabel->font();
    font.setPixelSize(16);
    m_versionLabel->setFont(font);
    m_versionLabel->setStyleSheet(QStringLiteral("color: rgb(195, 25, 32); background: transparent;"));

    m_memoView = new QTextEdit(content);
    m_memoView->setObjectName(QStringLiteral("memoView"));
    m_memoView->setReadOnly(true);
    m_memoView->setPlainText(m_localFirmwareInfo ? m_localFirmwareInfo->firmwareMemo : QString());
    // On a screen 568 high the notes take 568 * 3 / 5 = 340 rows and end at 384. The button is
    // centred at 568 - 44 - 80 = 444 and starts at 422, so the two stay apart.
    m_memoView->setGeometry(20, 44, w - 40, h * 3 / 5);
    m_memoView->setStyleSheet(QStringLiteral("QTextEdit { color: rgb(85, 85, 85); font-size: 12px; background: white;"
                                             " border: none; border-top: 1px solid rgb(210, 210, 210); }"));
    m_memoView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DragScroller::enable(m_memoView);

    auto *button = new FirmwareImageButton(localized("firm_startUpdate"), QStringLiteral("pxw_white_nor"),
                                           QStringLiteral("pxw_white_pre"), QColor(85, 85, 85), content);
    button->setSelectedTitle(localized("sns_cancel"));
    m_btnUpdate = button;
    m_btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    QRect frame(0, 0, 300, 45);
    frame.moveCenter(QPoint(w / 2, viewHeight - 80));
    m_btnUpdate->setGeometry(frame);
    connect(m_btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClicked(); });
}

void JNFirmTipsViewController::viewWillAppear(bool animated)
{
    KDBaseViewController::viewWillAppear(animated);
    // The upload screen makes itself the delegate, so this one has to take the role back when the
    // user returns.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
}

void JNFirmTipsViewController::viewWillDisappear(bool animated)
{
    KDBaseViewController::viewWillDisappear(animated);
}

// Only asks for the battery state; the rest of the start follows in socketServeSuccess when the
// reply comes.
void JNFirmTipsViewController::btnUpdateClicked()
{
    // The HUD covers the window until the reply, so the button cannot be pressed twice.
    HudQuickMessages::showMessageToView(QString(), nullptr);
    HVSendCommandHandler::getBatteryStatus();
}

void JNFirmTipsViewController::socketServeSuccess(KDSocketServe *, const QVariantMap &reply)
{
    // Replies to other commands must not take away the HUD that is waiting for the battery.
    if (reply.value(QStringLiteral("msg_id")).toInt() != CameraMsg::Battery)
        return;
    hideKeyWindowHUDs();
    const QString type = reply.value(QStringLiteral("type")).toString();
    // On the adapter the level is not looked at, so a low battery does not stop the update.
    if (type == QLatin1String("adapter")) {
        checkUpdateValid();
    } else if (type == QLatin1String("battery")) {
        bool ok = false;
        const int level = reply.value(QStringLiteral("param")).toString().trimmed().toInt(&ok);
        // A level of 50 is enough and 49 is not. Text that is no number leaves ok false and is
        // treated like a low battery.
        if (ok && level >= kMinimumBattery) {
            checkUpdateValid();
            return;
        }
        auto *alert =
            new AlertView(QString(), localized("firm_lowBattery"), localized("sns_confirm"), {}, nullptr, window());
        alert->setObjectName(QStringLiteral("lowBatteryAlert"));
        alert->show();
    }
}

void JNFirmTipsViewController::socketServeFail(KDSocketServe *, const QVariantMap &)
{
    // Hides the HUD whichever command failed, so that the button can be pressed again.
    hideKeyWindowHUDs();
}

// Decides whether the stored file may go to this camera. A record that does not match leaves the
// candidate empty, yet it passes through the same verification, so acceptance and refusal both end
// in the one callback.
void JNFirmTipsViewController::checkUpdateValid()
{
    // The store is read here, on the main thread; only the hash goes to the pool.
    const QString code =
        hardwareCodeOfSerial(HVManagerCenter::getValueWithPrama(QStringLiteral("serial_number")).toString());
    // The empty code is ruled out separately; otherwise a serial number that is too short would
    // match a record without a hardware code.
    JNSettingProperties candidate;
    if (m_localFirmwareInfo && !code.isEmpty() && m_localFirmwareInfo->hardwareCode == code)
        candidate = *m_localFirmwareInfo;

    // A count rather than a flag, because a second check can begin before the first has answered.
    // It goes up before the call, so the callback's decrement finds it already raised.
    ++m_checksRunning;
    candidate.verifyDownloadedFile(this, [this](bool allowed) {
        --m_checksRunning;
        if (!allowed) {
            ViewControllerHUD::showHint(localized("firm_not_supported"));
            return;
        }
        if (NavigationController *nav = navigationController())
            nav->pushViewController(new JNFirmUploadingViewController(), true);
    });
}

void JNFirmTipsViewController::connctFail()
{
    // The battery reply may no longer come after a lost connection, so the HUD is removed before
    // the base class takes over.
    hideKeyWindowHUDs();
    KDBaseViewController::connctFail();
}
