// Live view: the layouts, the photo mode from the settings store, the shutter
// in both layouts, the bars' presses, the photo-mode menu and option strip, and
// the record/photo switch by segment and swipe.
#include "AppNames.h"
#include "Clock.h"
#include "HVCameraViewController.h"
#include "PhotoModes.h"

#include "EaglUIView.h"
#include "HUD.h"
#include "HVCameraPlayView.h"
#include "HVFileViewController.h"
#include "HVLeadImgView.h"
#include "HVManagerCenter.h"
#include "HVSendCommandHandler.h"
#include "HVSettingsViewController.h"
#include "LivePlayer.h"
#include "LiveViewArt.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "UserDefaults.h"
#include "ViewControllerHUD.h"

namespace {
// A key that is not in the store reads as an empty string here. Callers that must tell "absent"
// from "empty", such as the video resolution in setCameraType and the self-timer in
// chooseMenuPhotoMode, ask HVManagerCenter themselves and test isValid().
QString storeText(const QString &key)
{
    return HVManagerCenter::getValueWithPrama(key).toString();
}

// Lets plain literals be used as keys; they are read as Latin-1.
QString storeText(const char *key)
{
    return storeText(QString::fromLatin1(key));
}

// The value comes first and the key second. Both are QStrings, so swapped arguments would compile
// and write the wrong entry.
void storeWrite(const QString &value, const QString &key)
{
    HVManagerCenter::setValueForKey(value, key);
}

// One row of the photo-mode menu. The title is a localization key, and mode uses the same numbers
// as m_currentPhotoMode.
struct MenuItem
{
    const char *title;
    const char *icon; // "<icon>_pre" when current, "<icon>_nor" otherwise
    unsigned mode;
};
// The order here is the order of the menu's items: onSelected hands back a position in this table,
// which is then turned into a mode through the row.
const MenuItem kMenuItems[] = {
    {"tv_normal", "big_photo", 0},
    {"tv_timelapes", "big_time", 1},
    {"tv_timer", "big_fixedtime", 2},
    {"tv_burst", "big_lianpai", 3},
};

// The menu's big icons are drawn like the bar's small ones.
QPixmap menuIcon(const QString &name)
{
    // Expects the "big_" prefix: "big_photo_pre" becomes "photo_pre".
    const QString base = name.mid(4); // without "big_"
    QPixmap pixmap = LiveViewArt::image(base, QSize(60, 60));
    // An icon with no highlighted drawing falls back to its normal one, "photo_pre" to
    // "photo_nor". If that is missing too, the result is a null pixmap.
    if (pixmap.isNull() && base.endsWith(QLatin1String("_pre")))
        pixmap = LiveViewArt::image(base.left(base.size() - 4) + QLatin1String("_nor"), QSize(60, 60));
    return pixmap;
}

// Picks the guide picture by screen height, each limit belonging to the smaller size. A height of
// 568 gives "5", 600 gives "6" and 700 gives "6p"; anything above 736 goes back to "6". With photo
// true, 600 yields "lead_image_photo_6".
QString leadImageName(bool photo)
{
    const int h = MainScreen::height();
    QString suffix;
    if (h <= 480)
        suffix = QStringLiteral("4");
    else if (h <= 568)
        suffix = QStringLiteral("5");
    else if (h <= 667)
        suffix = QStringLiteral("6");
    else if (h <= 736)
        suffix = QStringLiteral("6p");
    else
        suffix = QStringLiteral("6");
    return (photo ? QStringLiteral("lead_image_photo_") : QStringLiteral("lead_image_video_")) + suffix;
}
} // namespace

void HVCameraViewController::showLeadImageOnce(bool photo)
{
    // Each layout has its own flag, so seeing the video guide does not use up the photo guide.
    const QString key = photo ? DefaultsKey::PhotoGuideShown : DefaultsKey::VideoGuideShown;
    UserDefaults &defaults = UserDefaults::standard();
    if (defaults.boolForKey(key))
        return;
    HVLeadImgView::shareLeadImgView()->addLeadImageViewWithImage(leadImageName(photo));
    // The flag is set as soon as the guide is put up, not when it is closed, so a later switch to
    // the same layout returns early above.
    defaults.setObjectForKey(true, key);
    defaults.synchronize();
}

// Puts the screen into one layout; it sends nothing to the camera, which the callers do
// themselves. The type is the segment's index (0 record, 1 photo), while m_currentMode holds 0 for
// record and 2 for photo, so the two must not be mixed. Any other type changes neither the mode
// nor the picture size. Both bars must already exist.
void HVCameraViewController::setCameraType(int type)
{
    scrolleView()->setValue(type);
    if (type == 1) {
        showLeadImageOnce(true);
        set4Ratio3Size();
        m_currentMode = 2;
        m_cameraView->segment()->setSelectedSegmentIndex(1);
    } else if (type == 0) {
        showLeadImageOnce(false);
        const QVariant resolution = HVManagerCenter::getValueWithPrama(QStringLiteral("video_resolution"));
        // With no stored resolution the picture is laid out as 4:3. Otherwise the text decides: it
        // must contain "4:3", and everything else is shown as 16:9.
        if (!resolution.isValid() || resolution.toString().contains(QLatin1String("4:3")))
            set4Ratio3Size();
        else
            set16Ratio9Size();
        m_currentMode = 0;
        m_cameraView->segment()->setSelectedSegmentIndex(0);
    }
    // Comes after the branches because the bottom bar is drawn from the m_currentMode they have
    // just set.
    m_cameraBottomView->setCameraCurrentTypeCurrentTakePhotoTypeAndImage(m_currentMode, m_currentPhotoMode,
                                                                         m_imgDefault);
}

// Restores the photo mode and its parameter from the store, the counterpart of the writes in
// photoShutter. A stored mode that matches none of the four leaves m_currentPhotoMode and the
// times as they were. Single has no parameter to load.
void HVCameraViewController::setPhotoType()
{
    const QString mode = storeText(PhotoModes::captureModeKey());
    if (mode == PhotoModes::at(PhotoModes::Single).captureMode) {
        m_currentPhotoMode = 0;
    } else if (mode == PhotoModes::at(PhotoModes::Timelapse).captureMode) {
        m_currentPhotoMode = 1;
        // Kept in the field because the shutter sends this value without reading the store again.
        m_preciseTime = storeText(PhotoModes::at(PhotoModes::Timelapse).paramKey);
    } else if (mode == PhotoModes::at(PhotoModes::SelfTimer).captureMode) {
        m_currentPhotoMode = 2;
        m_timingTime = storeText(PhotoModes::at(PhotoModes::SelfTimer).paramKey);
    } else if (mode == PhotoModes::at(PhotoModes::Burst).captureMode) {
        m_currentPhotoMode = 3;
        m_burstTime = storeText(PhotoModes::at(PhotoModes::Burst).paramKey);
    }
    // Set-up runs before the bars exist; the appearance tells them.
    if (!m_cameraBottomView)
        return;
    m_cameraBottomView->currentTakePhotoType(m_currentPhotoMode);
    // An empty album picture is drawn by the bar as "img_nor".
    m_cameraBottomView->setCameraCurrentTypeCurrentTakePhotoTypeAndImage(m_currentMode, m_currentPhotoMode,
                                                                         m_imgDefault);
}

// ---- Shutter ----

void HVCameraViewController::pictureFreeze()
{
    // The frozen picture covers the surface the live one is drawn on, fitted the same way.
    EaglUIView *surface = m_cameraPlayView->playView();
    // Set at every freeze, so the still picture matches the size the surface has now, whichever
    // ratio the layout last chose.
    surface->snapshotImgView()->setGeometry(surface->rect());
    if (m_mediaPlayer)
        m_mediaPlayer->freeze();
}

void HVCameraViewController::showWaitingHud()
{
    HUD::addHUDTo(m_cameraPlayView, QString(), HUD::Indeterminate);
}

void HVCameraViewController::startPhotoOrRecord()
{
    // Emitted before any check, so listeners hear of each press, including those ignored below
    // because a start or stop of recording is still pending.
    Q_EMIT shutterRequested();
    if (m_cameraStatus == StatusRecordPending)
        return;
    if (m_currentMode == 0)
        recordShutter();
    else if (m_currentMode == 2)
        photoShutter();
}

// Toggles recording. The method only sends the request and moves the status to
// StatusRecordPending; it does not itself enter StatusRecording or return to StatusIdle.
void HVCameraViewController::recordShutter()
{
    // A capture in the record layout (a photo started from the camera): say so
    // and leave the picture and the shutter as they are; freezing here would
    // leave a dead button with nothing to bring it back.
    if (m_cameraStatus == StatusPhoto || m_cameraStatus == StatusTimelapse || m_cameraStatus == StatusPhotoPending) {
        showHintKey(QStringLiteral("Taking Photo"));
        return;
    }
    // Past the photo states above, this leaves only idle (start) and recording (stop). A pending
    // request or a quick record ends here, before the picture is frozen.
    if (m_cameraStatus != StatusRecording && m_cameraStatus != StatusIdle)
        return;
    pictureFreeze();
    showWaitingHud();
    // The button is still disabled when this method returns. Together with the pending status,
    // which both press handlers test, it keeps a second press from sending another command.
    m_cameraBottomView->buttonOperation()->setEnabled(false);
    if (m_cameraStatus == StatusRecording) {
        // The status changes before the command is sent, so whatever runs during the call already
        // sees the request as pending.
        m_cameraStatus = StatusRecordPending;
        HVSendCommandHandler::stopRecord();
    } else {
        // touchScrollViewValue does not look at the camera status, so swiping between layouts has
        // to be held off here while a recording starts.
        scrolleView()->setIsTouch(false);
        m_cameraStatus = StatusRecordPending;
        HVSendCommandHandler::startRecord();
    }
}

// Starts a capture in the current photo mode with the parameter held in the matching field. A
// start is sent only from StatusIdle and moves the status to StatusPhotoPending. Started modes are
// also written to the store, where setPhotoType finds them.
void HVCameraViewController::photoShutter()
{
    scrolleView()->setIsTouch(false);
    const bool idle = m_cameraStatus == StatusIdle;
    switch (m_currentPhotoMode) {
    case 0:
        pictureFreeze();
        if (idle) {
            showWaitingHud();
            HVSendCommandHandler::takePhotoTypeParam(PhotoModes::at(PhotoModes::Single).captureMode,
                                                     QStringLiteral("off"));
            // From here until the status changes again, the mode button, the option strip, the
            // segment and the settings button all refuse to act.
            m_cameraStatus = StatusPhotoPending;
            storeWrite(PhotoModes::at(PhotoModes::Single).captureMode, PhotoModes::captureModeKey());
        }
        break;
    // Timelapse is the one mode whose shutter also stops. The first press goes from StatusIdle (0)
    // to StatusPhotoPending (5); a press during StatusTimelapse (4) sends captureStop and goes to
    // 5 as well.
    case 1:
        pictureFreeze();
        if (idle) {
            showWaitingHud();
            HVSendCommandHandler::takePhotoTypeParam(PhotoModes::at(PhotoModes::Timelapse).captureMode, m_preciseTime);
            m_cameraStatus = StatusPhotoPending;
        } else if (m_cameraStatus == StatusTimelapse) {
            showWaitingHud();
            m_cameraStatus = StatusPhotoPending;
            HVSendCommandHandler::captureStop();
        }
        storeWrite(PhotoModes::at(PhotoModes::Timelapse).captureMode, PhotoModes::captureModeKey());
        storeWrite(m_preciseTime, PhotoModes::at(PhotoModes::Timelapse).paramKey);
        break;
    // The picture stays live after the press, unlike in the other modes, so the scene can still be
    // seen during the countdown.
    case 2:
        // The countdown freezes the picture when it reaches 0.
        if (idle) {
            showWaitingHud();
            HVSendCommandHandler::takePhotoTypeParam(PhotoModes::at(PhotoModes::SelfTimer).captureMode, m_timingTime);
            m_cameraStatus = StatusPhotoPending;
            storeWrite(PhotoModes::at(PhotoModes::SelfTimer).captureMode, PhotoModes::captureModeKey());
            storeWrite(m_timingTime, PhotoModes::at(PhotoModes::SelfTimer).paramKey);
        }
        break;
    case 3:
        pictureFreeze();
        if (idle) {
            showWaitingHud();
            HVSendCommandHandler::takePhotoTypeParam(PhotoModes::at(PhotoModes::Burst).captureMode, m_burstTime);
            m_cameraStatus = StatusPhotoPending;
            storeWrite(PhotoModes::at(PhotoModes::Burst).captureMode, PhotoModes::captureModeKey());
            storeWrite(m_burstTime, PhotoModes::at(PhotoModes::Burst).paramKey);
        }
        break;
    default:
        break;
    }
}

// ---- Bottom bar ----

void HVCameraViewController::cameraBottomViewButtonIndex(HVCameraBottomView *, int tag)
{
    // As in startPhotoOrRecord, the signal precedes the pending check, but here only the shutter's
    // tag raises it.
    if (tag == HVCameraBottomView::kShutterTag)
        Q_EMIT shutterRequested();
    if (m_cameraStatus == StatusRecordPending)
        return;
    const bool record = m_currentMode == 0;
    const bool photo = m_currentMode == 2;
    if (!record && !photo)
        return;
    switch (tag) {
    case HVCameraBottomView::kAlbumTag:
        albumButton();
        break;
    case HVCameraBottomView::kShutterTag:
        if (record)
            recordShutter();
        else
            photoShutter();
        break;
    // One button with two jobs: in the record layout it takes a photo during a recording, in the
    // photo layout it opens the mode menu. While a photo request is still pending it does nothing
    // and gives no hint.
    case HVCameraBottomView::kCaptureTag:
        if (record) {
            pivButton();
        } else if (m_cameraStatus == StatusPhoto || m_cameraStatus == StatusTimelapse) {
            showHintKey(QStringLiteral("Taking Photo"));
        } else if (m_cameraStatus != StatusPhotoPending) {
            openPhotoModeMenu();
        }
        break;
    default:
        break;
    }
}

void HVCameraViewController::albumButton()
{
    // Only the exact text "remove" blocks the album. A status that was never stored reads as empty
    // and lets the press through.
    if (storeText("sd_card_status") == QLatin1String("remove")) {
        showHintKey(QStringLiteral("camera_main_not_exit_SD_card"));
        return;
    }
    const bool record = m_currentMode == 0;
    if (record && m_cameraStatus == StatusRecording) {
        showHintKey(QStringLiteral("Camera Recording"));
        return;
    }
    if (!record &&
        (m_cameraStatus == StatusPhoto || m_cameraStatus == StatusTimelapse || m_cameraStatus == StatusPhotoPending)) {
        showHintKey(QStringLiteral("Taking Photo"));
        return;
    }
    // The live picture is stopped before the album covers this screen; the player may not exist
    // yet, hence the test.
    if (m_mediaPlayer)
        m_mediaPlayer->stop();
    StatusBar::setHidden(true, true);
    StatusBar::setLightContent(true);
    auto *browser = new HVFileViewController();
    // The album is told which layout it was opened from: 1 for record, 0 for photo.
    browser->setType(record ? 1 : 0);
    // Without a navigation controller nobody would take the new screen over, so it is deleted
    // here.
    if (NavigationController *nav = navigationController())
        nav->pushViewController(browser, true);
    else
        delete browser;
}

// Takes a photo without ending the recording. Outside a recording the press is dropped silently;
// during one, anything but a stored "on" shows the hint, and that includes a missing value.
void HVCameraViewController::pivButton()
{
    if (m_cameraStatus != StatusRecording)
        return;
    if (storeText("piv_enable") == QLatin1String("on"))
        HVSendCommandHandler::takePiv();
    else
        showHintKey(QStringLiteral("Resolution not support Capture"));
}

// ---- Photo-mode menu and option strip ----

void HVCameraViewController::openPhotoModeMenu()
{
    LiveViewButton *capture = m_cameraBottomView->buttonCapture();
    // Blocks a second press until the deferred step has run, so two menus are not under way at
    // once.
    capture->setEnabled(false);
    // Drops the backdrop of an earlier menu, if one is left. The pointer is guarded, and deleting
    // null does nothing.
    delete m_menuBackdrop.data();
    auto *backdrop = new QLabel(scrolleView());
    backdrop->setObjectName(QStringLiteral("menuBackdrop"));
    backdrop->setGeometry(scrolleView()->rect());
    backdrop->setScaledContents(true);
    m_menuBackdrop = backdrop;
    // The backdrop already exists but has not been shown, so it does not appear in this grab of
    // the screen. Showing it earlier would put an empty label into its own picture.
    const QImage snapshot = grab().toImage();
    // The blur is done here; the rest follows on the next turn of the loop, as
    // a completion would.
    backdrop->setPixmap(QPixmap::fromImage(HVTouchScrollView::blurred(snapshot, 20)));
    Clock::singleShot(
        0, this, [this, capture = QPointer<LiveViewButton>(capture), backdrop = QPointer<QLabel>(backdrop)] {
            // Comes before the early returns, so the button works again even when no menu is
            // opened.
            if (capture)
                capture->setEnabled(true);
            if (!backdrop)
                return;
            // The screen was left between the two steps: the backdrop goes and no menu is put up.
            if (!m_onScreen) {
                delete backdrop.data();
                return;
            }
            QList<PopupIconMenu::Item> items;
            QStringList iconNames;
            for (const MenuItem &item : kMenuItems) {
                const bool current = item.mode == m_currentPhotoMode;
                QString name;
                // For a mode outside 0 to 3 the names stay empty and the items have no pixmap,
                // only their titles.
                if (m_currentPhotoMode <= 3)
                    name = QString::fromLatin1(item.icon) + (current ? QLatin1String("_pre") : QLatin1String("_nor"));
                iconNames << name;
                items.append({name.isEmpty() ? QPixmap() : menuIcon(name), localized(QString::fromLatin1(item.title))});
            }
            // A menu still around from an earlier press is removed before the new one takes its
            // place in m_menuView.
            delete m_menuView.data();
            auto *menu = new PopupIconMenu(items, nullptr);
            // iconNames was filled in step with items, so the same index fits both.
            for (int i = 0; i < menu->itemCount(); ++i)
                menu->itemButton(i)->setProperty("iconName", iconNames.at(i));
            setMenuView(menu);
            backdrop->show();
            backdrop->raise();
            // The backdrop lives exactly as long as the menu is up. The guarded copy makes this
            // harmless if the backdrop has already been deleted elsewhere.
            menu->onDismissed = [backdrop] { delete backdrop.data(); };
            // The range is checked before the table is indexed, so a report that is not one of the
            // four rows is ignored.
            menu->onSelected = [this](int index) {
                if (index >= 0 && index < int(std::size(kMenuItems)))
                    chooseMenuPhotoMode(kMenuItems[index].mode);
            };
            // The menu is placed in the window, so the button's position is converted to window
            // coordinates. mapTo needs the window to be an ancestor of the button, which window()
            // ensures.
            QWidget *top = window();
            const QRect anchor(m_cameraBottomView->buttonCapture()->mapTo(top, QPoint(0, 0)),
                               m_cameraBottomView->buttonCapture()->size());
            menu->showInWindowFromRect(top, anchor);
        });
}

// Asks the camera to change mode. m_currentPhotoMode is left alone and the wish is kept in
// m_willSetPhotoMode, so the bar goes on showing the old mode when this returns. Nothing is
// written to the store here either.
void HVCameraViewController::chooseMenuPhotoMode(unsigned mode)
{
    showWaitingHud();
    m_cameraBottomView->buttonOperation()->setEnabled(false);
    m_willSetPhotoMode = mode;
    switch (mode) {
    case 0:
        HVSendCommandHandler::setCaptureModeParam(PhotoModes::at(PhotoModes::Single).captureMode,
                                                  QStringLiteral("off"));
        break;
    case 1:
        m_preciseTime = storeText(PhotoModes::at(PhotoModes::Timelapse).paramKey);
        HVSendCommandHandler::setCaptureModeParam(PhotoModes::at(PhotoModes::Timelapse).captureMode, m_preciseTime);
        break;
    case 2: {
        const QVariant selfTime = HVManagerCenter::getValueWithPrama(PhotoModes::at(PhotoModes::SelfTimer).paramKey);
        // Only a missing entry gets the "3s" default; a stored value is used as it stands.
        m_timingTime = selfTime.isValid() ? selfTime.toString() : QStringLiteral("3s");
        HVSendCommandHandler::setCaptureModeParam(PhotoModes::at(PhotoModes::SelfTimer).captureMode, m_timingTime);
        break;
    }
    case 3:
        m_burstTime = storeText(PhotoModes::at(PhotoModes::Burst).paramKey);
        HVSendCommandHandler::setCaptureModeParam(PhotoModes::at(PhotoModes::Burst).captureMode, m_burstTime);
        break;
    default:
        break;
    }
}

// A new value for the current mode was picked in the option strip. The text passed in is ignored:
// the value comes from the bar through the pressed button.
void HVCameraViewController::cameraBottomViewResultSelectWithButton(HVCameraBottomView *, const QString &,
                                                                    QPushButton *button)
{
    if (m_cameraStatus == StatusPhoto || m_cameraStatus == StatusTimelapse || m_cameraStatus == StatusPhotoPending) {
        showHintKey(QStringLiteral("Taking Photo"));
        return;
    }
    if (!button)
        return;
    const QString value = m_cameraBottomView->selectPhotoPrama(button);
    // The mode itself stays, so the wanted mode is set to the current one; otherwise an earlier
    // menu choice could still be standing there.
    m_willSetPhotoMode = m_currentPhotoMode;
    switch (m_currentPhotoMode) {
    case 0:
        HVSendCommandHandler::setCaptureModeParam(PhotoModes::at(PhotoModes::Single).captureMode,
                                                  QStringLiteral("off"));
        break;
    case 1:
        m_preciseTime = value;
        HVSendCommandHandler::setCaptureModeParam(PhotoModes::at(PhotoModes::Timelapse).captureMode, m_preciseTime);
        // Stored at once, without waiting for the camera's answer. chooseMenuPhotoMode reads this
        // entry when the mode is picked again.
        storeWrite(m_preciseTime, PhotoModes::at(PhotoModes::Timelapse).paramKey);
        break;
    case 2:
        m_timingTime = value;
        HVSendCommandHandler::setCaptureModeParam(PhotoModes::at(PhotoModes::SelfTimer).captureMode, m_timingTime);
        storeWrite(m_timingTime, PhotoModes::at(PhotoModes::SelfTimer).paramKey);
        break;
    case 3:
        m_burstTime = value;
        HVSendCommandHandler::setCaptureModeParam(PhotoModes::at(PhotoModes::Burst).captureMode, m_burstTime);
        storeWrite(m_burstTime, PhotoModes::at(PhotoModes::Burst).paramKey);
        break;
    default:
        break;
    }
}

// ---- Record / photo switch ----

void HVCameraViewController::cameraViewSegment(HVCameraView *, HVSegmentedControl *segment)
{
    switch (m_cameraStatus) {
    case StatusRecordPending:
        segment->setSelectedSegmentIndex(0);
        return;
    case StatusRecording:
        showHintKey(QStringLiteral("Camera Recording"));
        segment->setSelectedSegmentIndex(0);
        return;
    case StatusPhotoPending:
        segment->setSelectedSegmentIndex(1);
        return;
    case StatusPhoto:
    case StatusTimelapse:
        showHintKey(QStringLiteral("Taking Photo"));
        segment->setSelectedSegmentIndex(1);
        return;
    default:
        break;
    }
    scrolleView()->beginFuzzy();
    afterLayoutWait([this] {
        // The index is read again after the wait instead of being captured, so if the segment
        // moved in the meantime the layout follows its latest position.
        const int index = m_cameraView->segment()->selectedSegmentIndex();
        scrolleView()->setValue(index);
        setCameraType(index);
    });
    const int index = segment->selectedSegmentIndex();
    // The command goes out now, ahead of the layout change, which only waits for the delay and not
    // for the camera's answer.
    if (index == 1) {
        HVSendCommandHandler::setSettingWithTypeParam(QStringLiteral("system_mode"), QStringLiteral("capture"));
    } else if (index == 0) {
        segment->setSelectedSegmentIndex(0);
        HVSendCommandHandler::setSettingWithTypeParam(QStringLiteral("system_mode"), QStringLiteral("record"));
    }
}

// The swipe's counterpart to cameraViewSegment, with the same values: 1 asks for "capture", 0 for
// "record". Any other value sends nothing and leaves the layout alone.
void HVCameraViewController::touchScrollViewValue(HVTouchScrollView *, int value)
{
    if (value == 1)
        HVSendCommandHandler::setSettingWithTypeParam(QStringLiteral("system_mode"), QStringLiteral("capture"));
    else if (value == 0)
        HVSendCommandHandler::setSettingWithTypeParam(QStringLiteral("system_mode"), QStringLiteral("record"));
    else
        return;
    // The swipe has not touched the segment, so it is moved here along with the layout. Unlike in
    // cameraViewSegment, the value is the one captured at the swipe.
    afterLayoutWait([this, value] {
        m_cameraView->segment()->setSelectedSegmentIndex(value);
        setCameraType(value);
    });
}

// ---- Top bar ----

void HVCameraViewController::cameraViewButtonIndex(HVCameraView *, int tag)
{
    if (tag == HVCameraView::kBackTag)
        showLeaveConfirmation();
    else if (tag == HVCameraView::kSettingTag)
        openSettings();
}

void HVCameraViewController::showLeaveConfirmation()
{
    // The alert is attached to the window and may outlast this screen, so the handler holds a
    // guarded pointer and does nothing once the screen is gone. Leaving is decided in
    // alertViewClickedButtonAtIndex, not here.
    QPointer<HVCameraViewController> self(this);
    auto *alert = new AlertView(
        localized(QStringLiteral("camera_main_prompt")),
        localized(QStringLiteral("camera_main_sure_disconnect_from_camera")),
        localized(QStringLiteral("camera_main_disconnect_no")),
        {localized(QStringLiteral("camera_main_disconnect_yes"))},
        [self](AlertView *a, int index) {
            if (self)
                self->alertViewClickedButtonAtIndex(a, index);
        },
        window());
    alert->setObjectName(QStringLiteral("leaveConfirmation"));
    alert->show();
}

void HVCameraViewController::openSettings()
{
    // Settings stay closed while the camera is busy. A pending request is refused without a word,
    // because the waiting sign is already up; a running capture is named in a hint.
    switch (m_cameraStatus) {
    case StatusRecordPending:
    case StatusPhotoPending:
        return;
    case StatusRecording:
        showHintKey(QStringLiteral("Camera Recording"));
        return;
    case StatusPhoto:
    case StatusTimelapse:
        showHintKey(QStringLiteral("Taking Photo"));
        return;
    default:
        break;
    }
    if (m_mediaPlayer)
        m_mediaPlayer->stop();
    StatusBar::setHidden(true, false);
    StatusBar::setLightContent(true);
    // The settings screen is created only when there is a controller to take it, so there is
    // nothing to delete otherwise.
    if (NavigationController *nav = navigationController())
        nav->pushViewController(new HVSettingsViewController(), true);
}
