/*
 * Shows a code picture with a button whose effect depends on two flags. A first tap writes the
 * picture to the photo library, then adds that asset to the album, and only when the album step
 * reports success is the guide pushed after a short delay. The success flag belongs to the whole
 * process, so a second instance of the screen goes straight to the guide; the busy flag belongs to
 * one instance and covers the wait for the album.
 */
#include "JNWechatServiceViewController.h"

#include "AlbumHelper.h"
#include "AlertView.h"
#include "Clock.h"
#include "CommunityArt.h"
#include "HudQuickMessages.h"
#include "JNWechatGuidingViewController.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "PhotoLibrary.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Spent by the first save that succeeds, so a failed save can be tried again.
bool g_savedThisRun = false;

QPushButton *imageButton(QWidget *parent, const QString &name, const QString &image, const QRect &frame)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setGeometry(frame);
    const QPixmap picture = CommunityArt::imageNamed(image);
    button->setIcon(QIcon(picture));
    // A null picture has size 0 x 0, which would make the icon size zero, so the frame's size is
    // used instead.
    button->setIconSize(picture.isNull() ? frame.size()
                                         : picture.deviceIndependentSize().toSize().boundedTo(frame.size()));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    button->show();
    return button;
}
} // namespace

JNWechatServiceViewController::JNWechatServiceViewController(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("wechatService"));
}

bool JNWechatServiceViewController::hasSavedThisRun()
{
    return g_savedThisRun;
}

void JNWechatServiceViewController::resetSavedForTesting()
{
    g_savedThisRun = false;
}

void JNWechatServiceViewController::viewDidLoad()
{
    // The base call comes first here because the background is placed inside the content view, not
    // behind it.
    JNFatherViewController::viewDidLoad();
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHiddenAnimated(true, true);
    QWidget *content = contentView();
    const int w = MainScreen::width();
    const int h = MainScreen::height();

    auto *background = new QLabel(content);
    background->setObjectName(QStringLiteral("background"));
    background->setPixmap(CommunityArt::imageNamed(QStringLiteral("wechat_bg1")));
    background->setScaledContents(true);
    background->setGeometry(0, 0, w, h);
    background->show();

    auto *title = new QLabel(localized("sns_setting_feedback"), content);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 17px; background: transparent;"));
    // The title is 20 high and centred on y = 22, over the middle half of the width.
    title->setGeometry(w / 4, 22 - 10, w / 2, 20);
    title->show();

    auto *qrcode = new QLabel(content);
    qrcode->setObjectName(QStringLiteral("qrcode"));
    qrcode->setPixmap(CommunityArt::imageNamed(QStringLiteral("pxw_zorvik_qrcode")));
    qrcode->setScaledContents(true);
    const QSize codeSize(298, 322);
    // Centred across, with its middle 50 above the screen's: on 320 x 568 the picture starts at
    // (11, 73).
    qrcode->setGeometry((w - codeSize.width()) / 2, h / 2 - 50 - codeSize.height() / 2, codeSize.width(),
                        codeSize.height());
    qrcode->show();
    m_qrcode = qrcode;

    // QRect::bottom() is top + height - 1, so with the picture's top at 73 it is 394 and the
    // button starts at 418.
    m_saveButton = imageButton(content, QStringLiteral("saveButton"), QStringLiteral("pxw_wechat_btn"),
                               QRect((w - 183) / 2, qrcode->geometry().bottom() + 24, 183, 42));
    connect(m_saveButton, &QPushButton::clicked, this, &JNWechatServiceViewController::saveToAlbum);
    m_backButton =
        imageButton(content, QStringLiteral("backButton"), QStringLiteral("btn_back_normal"), QRect(3, 0, 60, 44));
    // Replaces the icon size that imageButton took from the picture; the 60 x 44 tap area stays.
    m_backButton->setIconSize(QSize(13, 22));
    connect(m_backButton, &QPushButton::clicked, this, &JNWechatServiceViewController::back);
}

void JNWechatServiceViewController::back()
{
    NavigationController *nav = navigationController();
    // Acts only while this screen is on top, so a late second tap cannot pop a different screen.
    if (!nav || nav->topViewController() != this)
        return;
    nav->setNavigationBarHiddenAnimated(false, false);
    nav->popViewControllerAnimated(true);
}

// Also called from a timer, by which time the user may have left or already opened the guide; the
// check on the top screen keeps a second guide from being pushed.
void JNWechatServiceViewController::pushGuide()
{
    if (NavigationController *nav = navigationController(); nav && nav->topViewController() == this)
        nav->pushViewController(new JNWechatGuidingViewController(), true);
}

void JNWechatServiceViewController::saveToAlbum()
{
    if (g_savedThisRun) {
        pushGuide();
        return;
    }
    if (m_saving)
        return; // the save of an earlier tap is still on its way
    const QString album = AlbumHelper::zorvikAlbumName();
    AlbumHelper::addZorvikAlbumForIOS8();
    // A non-empty result is the error text.
    if (!PhotoLibrary::shared().createAlbum(album).isEmpty()) {
        // Told, and the save is tried all the same.
        auto *alert = new AlertView(localized("effect_save_file_error"), localized("effect_save_file_error_message"),
                                    localized("sns_confirm"), {}, nullptr, this);
        alert->show();
    }
    QString assetUrl;
    const QImage code = m_qrcode ? m_qrcode->pixmap().toImage() : QImage();
    const QString error = PhotoLibrary::shared().saveImage(code, QStringLiteral("zorvik_wechat_qrcode.png"), &assetUrl);
    if (!error.isEmpty()) {
        // Neither flag has been set yet, so the next tap starts the save from the beginning.
        HudQuickMessages::showError(localized("save_image_fail"));
        return;
    }
    // Set before the call: if the callback ran at once, setting it afterwards would leave the
    // button blocked for good.
    m_saving = true;
    AlbumHelper::addAssetToAlbum(assetUrl, album, this, [this](const QString &albumError) {
        m_saving = false;
        // A failed album step counts as a failed save although the library write went through; the
        // next tap repeats both.
        if (!albumError.isEmpty()) {
            HudQuickMessages::showError(localized("save_image_fail"));
            return;
        }
        g_savedThisRun = true;
        HudQuickMessages::showSuccessToView(localized("save_image_success"), this);
        // The delay leaves the success message in view for half a second. A tap within that time
        // opens the guide directly, since the flag is already set, and the timer's call then finds
        // another screen on top and does nothing.
        Clock::singleShot(kGuideDelayMs, this, [this] { pushGuide(); });
    });
}
