#pragma once

#include "JNFatherViewController.h"

#include <QPointer>
#include <QVariantMap>

class JNTextView;
class QPushButton;

// The feedback form: a way to be contacted and a text, sent to the community
// server with the build number, the phone's model and system version and a
// short signature. The send button works while both fields hold text and rests
// while a request runs.
class JNFeedbackViewController : public JNFatherViewController
{
    Q_OBJECT
public:
    // What the form tells the server about the device.
    struct DeviceInfo
    {
        QString machine;       // the hardware's machine name
        QString systemVersion; // the system's version text
        QString buildNumber;   // the application's build number
    };
    static DeviceInfo deviceInfo();
    static void setDeviceInfoForTesting(const DeviceInfo *info); // nullptr: the real one

    explicit JNFeedbackViewController(QWidget *parent = nullptr);

    void viewDidLoad() override;
    void setupContentView();
    void textDidChange();
    void confirm();
    void getBasicInfo();
    static QString doDevicePlatform();
    // The model name for a machine name; the machine name itself when unknown.
    static QString modelName(const QString &machine);
    // The server's feedback address.
    static QString feedbackAddress();
    // The first 10 hex digits of the MD5 of the unencoded signing text.
    static QString signatureFor(const QVariantMap &parameters);
    void back();
    void endEditing();

    QVariantMap feedbackDict() const { return m_feedbackDict; }
    JNTextView *contactWayTextView() const { return m_contactWay; }
    JNTextView *feedbackTextView() const { return m_feedback; }
    QPushButton *commit() const { return m_commit; }
    bool isSending() const { return m_sending; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void replied(bool ok, const QVariant &json);

    QVariantMap m_feedbackDict;
    QPointer<JNTextView> m_contactWay;
    QPointer<JNTextView> m_feedback;
    QPointer<QPushButton> m_commit;
    bool m_sending = false;
};
