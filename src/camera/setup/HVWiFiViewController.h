#pragma once

#include "KDBaseViewController.h"

#include <QPointer>
#include <QString>

class AlertView;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsImageButton;

// Changes the name and password of the camera's Wi-Fi network: reads the
// current ones, checks the input, asks for confirmation, sets both once the
// camera is idle and, after the user has seen the success, restarts the
// camera's Wi-Fi, ends the session and returns to the square.
class HVWiFiViewController : public KDBaseViewController
{
    Q_OBJECT
public:
    static constexpr int kConfirmTag = 152;
    static constexpr int kSuccessTag = 153;

    explicit HVWiFiViewController(QWidget *parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void actionSure();
    void actionSecure();
    void actionKeyboard();

    // Input rules: the name of letters, digits and underscores, 1 to 32 long;
    // the password 8 to 63 printable ASCII characters, as WPA passphrases are.
    static bool validateUseful(const QString &text);
    static bool validateSSIDLenth(const QString &text);
    static bool validatePasswordLenth(const QString &text);
    static bool validatePasswordCharacters(const QString &text);

    void alertViewDidDismissWithButtonIndex(AlertView *alert, int buttonIndex);
    void alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex);

    void socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply) override;
    void socketServeFail(KDSocketServe *serve, const QVariantMap &reply) override;
    void connctFail() override;

    QLineEdit *wifiName() const { return m_wifiName; }
    QLineEdit *wifiPassword() const { return m_wifiPassword; }
    QString name() const { return m_name; }
    QString password() const { return m_password; }
    SettingsImageButton *secureButton() const { return m_secureButton; }
    SettingsImageButton *okButton() const { return m_okButton; }

private:
    void setRepliesArrived(bool ok, int rval);
    static void hideAllHuds();

    QLineEdit *m_wifiName = nullptr;
    QLineEdit *m_wifiPassword = nullptr;
    SettingsImageButton *m_secureButton = nullptr;
    SettingsImageButton *m_okButton = nullptr;
    QString m_name;
    QString m_password;
    // The two set commands travel together; success needs both replies.
    int m_setRepliesLeft = 0;
    bool m_setRefused = false;
};
