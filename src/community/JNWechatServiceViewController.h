#pragma once

#include "JNFatherViewController.h"

#include <QPointer>

class QLabel;
class QPushButton;

// The QR code of the maker's WeChat service account, full screen. Its button
// saves the code into the album "zorvik" and then opens the guide to following
// the account; once a save has succeeded in this run, the button opens the
// guide at once.
class JNWechatServiceViewController : public JNFatherViewController
{
    Q_OBJECT
public:
    static constexpr int kGuideDelayMs = 500;

    explicit JNWechatServiceViewController(QWidget *parent = nullptr);

    void viewDidLoad() override;
    void saveToAlbum();
    void back();

    QLabel *qrcode() const { return m_qrcode; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *backButton() const { return m_backButton; }

    // Whether the code was saved in this run (tests start each with none).
    static bool hasSavedThisRun();
    static void resetSavedForTesting();

private:
    void pushGuide();

    QPointer<QLabel> m_qrcode;
    QPointer<QPushButton> m_saveButton;
    QPointer<QPushButton> m_backButton;
    bool m_saving = false;
};
