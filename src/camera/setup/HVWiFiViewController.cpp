/*
 * Lets the user change the name and password of the camera's Wi-Fi network through a chain of
 * socket commands whose replies come back to this screen as the socket's delegate. Appearing asks
 * for the two current values, and their replies fill the fields and the copies that actionSure
 * compares against. A confirmed change first asks for app_status; the reply "idle" sends both set
 * commands, and setRepliesArrived counts their answers. When both have succeeded, a second alert
 * leads to the Wi-Fi restart and out of the session. The HUD put up at confirmation stays until
 * the chain succeeds, is refused or loses the connection.
 */
#include "HVWiFiViewController.h"

#include "AlertView.h"
#include "CameraMessages.h"
#include "CameraSideEvents.h"
#include "CustomColors.h"
#include "HUD.h"
#include "HVErrorUtil.h"
#include "HVJsonPaser.h"
#include "HVSendCommandHandler.h"
#include "HudQuickMessages.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "MainScreen.h"
#include "SettingsArt.h"
#include "ViewControllerHUD.h"
#include "Window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// A field's caption: centred in customGrayColor on a clear background.
QLabel *rowLabel(const QString &text, const QRect &frame, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(frame);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(15);
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(CustomColors::customGrayColor().name()));
    return label;
}

// The widget's own frame is switched off because the style sheet draws the one visible edge, a
// grey line along the bottom.
QLineEdit *textField(const QString &placeholder, const QRect &frame, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setGeometry(frame);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(true);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: black; font-size: 15px; "
                                        "border-bottom: 1px solid rgb(223, 223, 223); }"));
    return field;
}

} // namespace

HVWiFiViewController::HVWiFiViewController(QWidget *parent) : KDBaseViewController(parent)
{
    setObjectName(QStringLiteral("HVWiFiViewController"));
}

void HVWiFiViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    // Replies go to the socket's current delegate, so this screen has to register before it sends
    // a command whose answer it needs.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    setTitle(localized("Wifi Message"));
    QWidget *content = scrolleView();

    // Behind everything: a tap on the background puts the keyboard away.
    auto *background = new QPushButton(content);
    // Created before the labels and fields because Qt stacks later siblings on top; created last,
    // it would cover them and take their clicks.
    background->setObjectName(QStringLiteral("keyboardControl"));
    background->setFlat(true);
    background->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    background->setGeometry(0, 0, MainScreen::width(), MainScreen::height());
    background->setFocusPolicy(Qt::NoFocus);
    connect(background, &QPushButton::clicked, this, [this] { actionKeyboard(); });

    rowLabel(localized("wifi_name_label"), QRect(10, 20, 90, 30), content)->setObjectName(QStringLiteral("nameLabel"));
    m_wifiName = textField(localized("wifi_name_placeholder"), QRect(100, 20, 200, 30), content);
    m_wifiName->setObjectName(QStringLiteral("wifiName"));
    rowLabel(localized("wifi_password_lalbel"), QRect(10, 70, 90, 30), content)
        ->setObjectName(QStringLiteral("passwordLabel"));
    m_wifiPassword = textField(localized("wifi_password_placeholder"), QRect(100, 70, 200, 30), content);
    m_wifiPassword->setObjectName(QStringLiteral("wifiPassword"));
    // The field starts masked, which has to agree with the "selecting_secure" image given to the
    // toggle below.
    m_wifiPassword->setEchoMode(QLineEdit::Password);

    m_secureButton = new SettingsImageButton(content);
    m_secureButton->setObjectName(QStringLiteral("secureButton"));
    m_secureButton->setImageNames(QStringLiteral("selecting_secure"), QString());
    m_secureButton->setGeometry(25, 120, 18, 18);
    connect(m_secureButton, &QPushButton::clicked, this, [this] { actionSecure(); });
    // Wider than its given 90 points so the text is not cut; left-aligned beside the toggle.
    QLabel *show = rowLabel(localized("wifi_password_show_label"), QRect(50, 114, 200, 30), content);
    show->setObjectName(QStringLiteral("showPasswordLabel"));
    show->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_okButton = new SettingsImageButton(content);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setText(localized("OK"));
    m_okButton->setTitleColors(CustomColors::cellTextColor(), Qt::gray);
    m_okButton->setImageNames(QStringLiteral("setting_finish_bg"), QStringLiteral("setting_finish_oc"));
    // Centred horizontally: on a screen 320 wide the left edge is (320 - 280) / 2 = 20.
    m_okButton->setGeometry((MainScreen::width() - 280) / 2, 155, 280, 40);
    connect(m_okButton, &QPushButton::clicked, this, [this] { actionSure(); });
}

void HVWiFiViewController::viewWillAppear(bool animated)
{
    KDBaseViewController::viewWillAppear(animated);
    // Registered again on each appearance, since another screen may have made itself the delegate
    // in the meantime.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    // The two replies are told apart by their type, so they may arrive in either order. Each one
    // overwrites its field, including text typed before it came.
    HVSendCommandHandler::getSingleSetting(QStringLiteral("wifi_ssid"));
    HVSendCommandHandler::getSingleSetting(QStringLiteral("wifi_password"));
}

// Toggles between hidden and readable password. The local flag holds the state being switched to,
// not the present one: a field in Password mode gives false, so it becomes Normal and the button
// shows "selected_secure".
void HVWiFiViewController::actionSecure()
{
    const bool masked = m_wifiPassword->echoMode() != QLineEdit::Password;
    m_wifiPassword->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    m_secureButton->setImageNames(masked ? QStringLiteral("selecting_secure") : QStringLiteral("selected_secure"),
                                  QString());
}

void HVWiFiViewController::actionKeyboard()
{
    m_wifiName->clearFocus();
    m_wifiPassword->clearFocus();
}

// The plus sign needs at least one character, so an empty name already fails here. "Cam_01"
// passes; "Cam-01" and "My Cam" do not.
bool HVWiFiViewController::validateUseful(const QString &text)
{
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9_]+$"));
    return rule.match(text).hasMatch();
}

// Counts QChars, while the 32 limit of an SSID is in bytes. The two agree in actionSure because
// validateUseful has admitted nothing but ASCII by then.
bool HVWiFiViewController::validateSSIDLenth(const QString &text)
{
    return !text.isEmpty() && text.size() <= 32;
}

bool HVWiFiViewController::validatePasswordLenth(const QString &text)
{
    return text.size() >= 8 && text.size() <= 63;
}

// Accepts the range from space (0x20) to tilde (0x7e), so a tab (0x09) or an "é" (0xe9) is
// refused. Empty text passes, which is why the length is tested separately.
bool HVWiFiViewController::validatePasswordCharacters(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Checks the input and asks for confirmation; nothing is sent to the camera from here. The tests
// run in order and the first that fails picks the hint, so a wrong name is reported before a wrong
// password.
void HVWiFiViewController::actionSure()
{
    actionKeyboard();
    const QString name = m_wifiName->text();
    const QString password = m_wifiPassword->text();
    QString hint;
    // Compares with the values last read from the camera. Before those replies arrive both copies
    // are empty, so untouched empty fields also end in this hint.
    if (name == m_name && password == m_password)
        hint = QStringLiteral("wifi_alert_nothing_change");
    else if (!validateUseful(name) || !validateSSIDLenth(name))
        hint = QStringLiteral("wifi_alert_enter_right_name");
    else if (!validatePasswordLenth(password) || !validatePasswordCharacters(password))
        hint = QStringLiteral("wifi_alert_enter_right_password");
    if (!hint.isEmpty()) {
        ViewControllerHUD::showHint(localized(hint));
        return;
    }
    // The alert is given the window rather than this screen, so it can still be there when the
    // screen has been deleted. The QPointer then reads null and the callback does nothing.
    QPointer<HVWiFiViewController> self(this);
    auto *alert = new AlertView(
        QString(), localized("wifi_alert_restart_wifi"), localized("Cancel"), {localized("OK")},
        [self](AlertView *a, int index) {
            if (self)
                self->alertViewDidDismissWithButtonIndex(a, index);
        },
        window());
    alert->setTag(kConfirmTag);
    alert->show();
}

// Goes on only for the confirmation alert and index 1; another index leaves the camera's settings
// as they are. The new values are not sent yet, because the app_status reply decides whether the
// camera can take them.
void HVWiFiViewController::alertViewDidDismissWithButtonIndex(AlertView *alert, int buttonIndex)
{
    if (!alert || alert->tag() != kConfirmTag || buttonIndex != 1)
        return;
    HUD::showHUDAddedTo(Window::keyWindow());
    HVSendCommandHandler::getSingleSetting(QStringLiteral("app_status"));
}

// Runs once the user has answered the success alert; the index does not matter, as that alert has
// a single button. The restart command goes out before the session is left, since it needs the
// connection.
void HVWiFiViewController::alertViewClickedButtonAtIndex(AlertView *alert, int)
{
    if (!alert || alert->tag() != kSuccessTag)
        return;
    HVSendCommandHandler::restartWifi();
    CameraSideEvents::leaveToSquare(navigationController());
}

// One call may leave further HUDs on the window, so it repeats until hideHUDForView reports that
// there was nothing left to hide.
void HVWiFiViewController::hideAllHuds()
{
    while (HUD::hideHUDForView(Window::keyWindow())) {
    }
}

// Moves the chain forward one reply at a time. Setting values are recognised by type, while the
// answers to set commands are merely counted, so it makes no difference which of the two comes
// first.
void HVWiFiViewController::socketServeSuccess(KDSocketServe *, const QVariantMap &reply)
{
    const QString type = reply.value(QStringLiteral("type")).toString();
    const QString param = reply.value(QStringLiteral("param")).toString();
    switch (HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")), -1)) {
    case CameraMsg::GetSetting:
        if (type == QLatin1String("wifi_ssid")) {
            m_name = param;
            m_wifiName->setText(param);
        } else if (type == QLatin1String("wifi_password")) {
            m_password = param;
            m_wifiPassword->setText(param);
        } else if (type == QLatin1String("app_status")) {
            if (param == QLatin1String("idle")) {
                // Both fields are reset before the commands go out, so that the first answer finds
                // a fresh count and a refusal from an earlier attempt does not spoil this one.
                m_setRepliesLeft = 2;
                m_setRefused = false;
                HVSendCommandHandler::setSettingWithTypeParam(QStringLiteral("wifi_ssid"), m_wifiName->text());
                HVSendCommandHandler::setSettingWithTypeParam(QStringLiteral("wifi_password"), m_wifiPassword->text());
            } else if (param == QLatin1String("vf")) {
                // Asks for the state again instead of sending the settings at once, so they go out
                // only after the camera itself has reported "idle". The HUD stays up during this
                // round.
                HVSendCommandHandler::stopVF();
                HVSendCommandHandler::getSingleSetting(QStringLiteral("app_status"));
            } else {
                // In another state the attempt ends here with neither value sent; the user has to
                // press OK again.
                hideAllHuds();
                ViewControllerHUD::showHint(localized("wifi_camera_state_message"));
            }
        }
        break;
    case CameraMsg::SetSetting:
        setRepliesArrived(true, 0);
        break;
    default:
        break;
    }
}

void HVWiFiViewController::socketServeFail(KDSocketServe *, const QVariantMap &reply)
{
    // Done for a failure of whichever command, so a refused app_status query does not leave the
    // HUD covering the window either.
    hideAllHuds();
    if (HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")), -1) == CameraMsg::SetSetting)
        setRepliesArrived(false, HVJsonPaser::intValue(reply.value(QStringLiteral("rval"))));
}

// Combines the answers of the two set commands into one result. Two successes take the count from
// 2 to 1 to 0 and open the success alert. A refusal followed by a success also reaches 0, but
// m_setRefused keeps the alert away, so the Wi-Fi is not restarted with half a change.
void HVWiFiViewController::setRepliesArrived(bool ok, int rval)
{
    // An answer that belongs to no running attempt is dropped, which keeps the count from going
    // below zero.
    if (m_setRepliesLeft <= 0)
        return;
    --m_setRepliesLeft;
    if (!ok && !m_setRefused) {
        // The first refusal is shown; the other reply no longer decides anything.
        m_setRefused = true;
        const QString text = HVErrorUtil::showErrorWithCommend(rval);
        // The lookup's text "0" would mean nothing to the user, so the general failure message
        // replaces it.
        HudQuickMessages::showError(text == QLatin1String("0") ? localized("SettingFailed") : text);
    }
    if (m_setRepliesLeft > 0 || m_setRefused)
        return;
    hideAllHuds();
    ViewControllerHUD::showHint(localized("Success"));
    QPointer<HVWiFiViewController> self(this);
    auto *alert = new AlertView(
        QString(), localized("wifi_content_alter_success"), QString(), {localized("OK")},
        [self](AlertView *a, int index) {
            if (self)
                self->alertViewClickedButtonAtIndex(a, index);
        },
        window());
    alert->setTag(kSuccessTag);
    alert->show();
}

// With the connection gone no further answer will take the HUD away, so it is removed before the
// base class handles the loss.
void HVWiFiViewController::connctFail()
{
    hideAllHuds();
    KDBaseViewController::connctFail();
}
