// The video player's share of an online video and its (unreached) download.
#include "MediaPlayer.h"

#include "ActionSheet.h"
#include "AlbumHelper.h"
#include "AlertView.h"
#include "HVDownTask.h"
#include "HVFileDownManager.h"
#include "HVFileUtilPlus.h"
#include "HVPlayMediaView.h"
#include "HudQuickMessages.h"
#include "Localization.h"
#include "MoviePlayerController.h"
#include "PhotoLibrary.h"
#include "ShareService.h"

#include <QPointer>
#include <QScrollArea>

void MediaPlayer::shareBtnClicked(QWidget *sender)
{
    // An album video has no web page to share, so the request ends before the movie is paused.
    if (isPlayingLocalVideo())
        return;
    HVPlayMediaView::sharedManager()->pause();

    ShareService::Content content;
    // Both values go in through a single arg call, which replaces the markers in one pass. A
    // percent sequence inside the URL, such as %20, is then not mistaken for a marker.
    content.text = QStringLiteral("%1 %2").arg(localized("share_iWantToShare"), m_shareUrlString);
    content.image = ShareService::ShareImage::imageWithUrl(m_sharePictureUrlString);
    content.title = localized("share_myShare");
    content.url = m_shareUrlString;
    content.description = localized("share_iWantToShare");
    content.mediaType = ShareService::WebPage;

    // The service may answer after this screen has been closed. The callback holds a QPointer
    // instead of this and returns when the screen is gone.
    QPointer<MediaPlayer> guard(this);
    ShareService::shared().showShareActionSheet(
        sender ? sender : this, {}, content,
        [guard](ShareService::ResponseState state, ShareService::Platform, const ShareService::Error &error) {
            if (!guard)
                return;
            QWidget *hudView = guard->scrolleView();
            // Begin puts up a HUD on the scroll view, and each of the three outcomes takes it down
            // from that same view before showing its own result.
            switch (state) {
            case ShareService::Begin:
                // Started: a HUD until the service answers.
                HudQuickMessages::showMessageToView(localized("share_opening"), hudView);
                break;
            case ShareService::Success:
                HudQuickMessages::hideHUDForView(hudView);
                HudQuickMessages::showSuccess(localized("share_success"));
                break;
            case ShareService::Fail: {
                HudQuickMessages::hideHUDForView(hudView);
                // Builds one line in the form "failed,code:N,description:text". The single arg
                // call also keeps percent signs in the service's description as plain text.
                auto *alert = new AlertView(QString(),
                                            QStringLiteral("%1,%2:%3,%4:%5")
                                                .arg(localized("share_fail"), localized("share_fail_code"),
                                                     QString::number(error.code), localized("share_fail_desc"),
                                                     error.description),
                                            localized("sns_confirm"), {}, nullptr, guard);
                alert->show();
                break;
            }
            // Cancelling is the user's choice, so it gets no message.
            case ShareService::Cancel:
                HudQuickMessages::hideHUDForView(hudView);
                break;
            }
        });
}

void MediaPlayer::downloadButtonClicked()
{
    // The checks run from the album to the share URL, the file name and the duplicate test. The
    // first to fail shows its message and returns, so a task is created only after all have
    // passed.
    AlbumHelper::addZorvikAlbumForIOS8();
    // An empty string means the album is available; any other text is treated as failure, though
    // the alert shows a fixed message instead of it.
    const QString error = PhotoLibrary::shared().createAlbum(AlbumHelper::zorvikAlbumName());
    if (!error.isEmpty()) {
        auto *alert = new AlertView(localized("effect_save_file_error"), localized("effect_save_file_error_message"),
                                    localized("sns_confirm"), {}, nullptr, this);
        alert->show();
        return;
    }
    if (m_shareUrlString.isEmpty()) {
        HudQuickMessages::showErrorToView(localized("sns_watch_finish_download_video"), scrolleView());
        return;
    }
    const QString name = title() + QStringLiteral(".mp4");
    // The server's title names a file: it gets the same check as a camera's file name.
    if (!HVFileUtilPlus::isPlainFileName(name)) {
        HudQuickMessages::showError(localized("sns_download_bad_name"));
        return;
    }
    HVFileDownManager *manager = HVFileDownManager::sharedFileDownManager();
    // A video counts as already listed by its URL, not by its name, so two videos with the same
    // title can both be queued. Empty entries in the list are skipped.
    for (const HVDownTask *task : manager->fileList()) {
        if (task && task->url() == m_urlString) {
            HudQuickMessages::showError(localized("sns_already_download"));
            return;
        }
    }
    HVDownTask *task =
        HVDownTask::initWithSquareNamePathStatusImgUrl(name, m_urlString, HVDownTask::Waiting, m_sharePictureUrlString);
    // Creating the task can still fail after the name check; a null task must not reach the
    // manager.
    if (!task) {
        HudQuickMessages::showError(localized("sns_download_bad_name"));
        return;
    }
    HudQuickMessages::showSuccess(localized("sns_download_to_background"));
    manager->addFileDowningLoad(task);
}
