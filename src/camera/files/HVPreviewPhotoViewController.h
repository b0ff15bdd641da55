#pragma once

#include "HVEditView.h"
#include "HVFileManagerObject.h"
#include "HVThumbImageView.h"
#include "KDBaseViewController.h"
#include "MoviePlayerViewController.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

class AlertView;
class HVDownTask;
struct Notification;

// One camera video: its key frame (from the thumbnail cache or asked of the
// camera), its low-resolution copy played from the camera over HTTP, download
// in high or middle quality into the download queue, delete on the camera, and
// the count button that opens the download list. Portrait only.
class HVPreviewPhotoViewController : public KDBaseViewController, public HVEditViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kPlayButtonTag = 1221221;
    static constexpr int kDeleteAlertTag = 445;
    static constexpr int kDeleteWhileLoadingAlertTag = 444;
    static constexpr int kKeyFrameCacheSeconds = 86400;
    static constexpr int kKeyFrameWidth = 320;

    explicit HVPreviewPhotoViewController(const HVFileManagerObject::Ptr &file, QWidget *parent = nullptr);
    ~HVPreviewPhotoViewController() override;

    HVFileManagerObject::Ptr fileManagerObject() const { return m_file; }
    void setFileManagerObject(const HVFileManagerObject::Ptr &file) { m_file = file; }
    HVFileManagerObject::Ptr file() const { return m_file; }
    qint64 loadNumber() const { return m_loadNumber; }
    void setLoadNumber(qint64 number) { m_loadNumber = number; }
    HVThumbImageView *imageViewPlaceHolder() const { return m_imageViewPlaceHolder; }
    HVEditView *editView() const { return m_editView; }
    QPushButton *buttonLoad() const { return m_buttonLoad; }
    QPushButton *playButton() const;
    // The movie screen the play button presented, while it is up.
    MoviePlayerViewController *moviePlayer() const { return m_moviePlayer; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void tapGesture();
    void actionClick();
    void actionLoad();
    void editViewClickedButtonAtIndex(HVEditView *view, int index) override;
    void actionSheetClickedButtonAtIndex(int buttonIndex);
    void alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex);
    void socketServeSuccess(KDSocketServe *serve, const QVariantMap &reply) override;
    void socketServeFail(KDSocketServe *serve, const QVariantMap &reply) override;
    void actionFail() override;
    void videoLoadedNotification(const Notification &notification);
    void htttpPreviewLoaded(const Notification &notification);
    void saveFileErrorAlert();

    // The thumbnail cache's key for the key frame of a camera path.
    static QString keyFrameCacheKey(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Centre of the key frame: the root view's, 64 points higher.
    QPoint keyFrameCentre() const;
    void showKeyFrame(const QPixmap &picture, int width);
    void refreshCount();
    void queueFile(const QString &name, const QString &path, qint64 size);
    bool isTaskOfThisFile(const HVDownTask *task) const;
    void sendDeletes();
    void mainFileDeleted();

    HVFileManagerObject::Ptr m_file;
    qint64 m_loadNumber = 0;
    QPointer<QPushButton> m_buttonLoad;
    QPointer<HVThumbImageView> m_imageViewPlaceHolder;
    QPointer<HVEditView> m_editView;
    QPointer<MoviePlayerViewController> m_moviePlayer;
    // Camera paths of the delete requests not answered yet, in sending order.
    QStringList m_pendingDeletes;
    QPoint m_pressAt;
};
