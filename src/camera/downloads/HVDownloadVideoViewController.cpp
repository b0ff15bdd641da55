#include "HVDownloadVideoViewController.h"
#include "DownloadNames.h"

#include "HVFileDownManager.h"
#include "HVFileDownTableViewCell.h"
#include "HVFileUtilPlus.h"
#include "HVProgressView.h"
#include "HVResultObject.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "OQSystemBackButton.h"

#include <QPointer>
#include <QTimer>

namespace {

const QString &kLoading = DownloadNotification::Loading;
const QString &kLoaded = DownloadNotification::Loaded;

} // namespace

HVDownloadVideoViewController::HVDownloadVideoViewController(QWidget *parent) : KDBaseViewController(parent) {}

HVDownloadVideoViewController::~HVDownloadVideoViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void HVDownloadVideoViewController::setDowningObjArr(const QList<HVDownTask *> &list)
{
    // After the load the list is the manager's; a caller's list never replaces it.
    if (m_downingObjArr == &m_callerList)
        m_callerList = list;
}

void HVDownloadVideoViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    setStyleSheet(QStringLiteral("HVDownloadVideoViewController { background: black; }"));
    setAttribute(Qt::WA_StyledBackground, true);
    StatusBar::setHidden(false, false);
    setTitle(localized("Download"));
    // The arrow starts at the button's edge rather than half past it, where it
    // would be cut off.
    auto *back = new OQSystemBackButton(QSize(80, 60), QRect(0, 30 - 11, 13, 22), QRect(13, 8, 47, 44));
    connect(back, &QAbstractButton::clicked, this, &HVDownloadVideoViewController::dismissModal);
    setLeftBarButtonItem(back);
    createDownVideoFilePregressTableView();
    m_downingObjArr = &HVFileDownManager::sharedFileDownManager()->fileList();
    m_downloadTableView->reloadData();
}

void HVDownloadVideoViewController::createDownVideoFilePregressTableView()
{
    m_downloadTableView = new HVDownloadTableView(this);
    m_downloadTableView->setObjectName(QStringLiteral("downloadTableView"));
    m_downloadTableView->setRowHeight(HVFileDownTableViewCell::kRowHeight);
    // The storage bar lies over the list's last 20 points: the last row can
    // scroll out from under it, its texts and button in view.
    m_downloadTableView->setBottomInset(kStorageBarHeight);
    // A palette rather than a style sheet: a sheet would cascade into the rows' bars.
    for (QWidget *w : {static_cast<QWidget *>(m_downloadTableView), m_downloadTableView->viewport(),
                       m_downloadTableView->widget()}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, Qt::black);
        w->setPalette(palette);
        w->setAutoFillBackground(true);
    }
    m_downloadTableView->setDataSource(this);
    m_downloadTableView->show();

    auto *bar =
        new HVProgressView(QRect(0, 0, MainScreen::width(), kStorageBarHeight), HVFileUtilPlus::totalDiskSpace(),
                           HVFileUtilPlus::freeDiskSpace(), storageFraction(), this);
    bar->setObjectName(QStringLiteral("storageBar"));
    bar->setProperty("tag", kStorageBarTag);
    bar->show();
    bar->raise();
    layoutList();
}

void HVDownloadVideoViewController::layoutList()
{
    // The list fills the area under the navigation bar and the storage bar lies
    // over its last 20 points, as on the phone, where the view is still screen
    // high when it loads (screen height less status and navigation bars).
    const int wv = width() > 0 && isVisible() ? width() : MainScreen::width();
    const int hv = height() > 0 && isVisible() ? height() : MainScreen::height() - 20 - 44;
    if (m_downloadTableView)
        m_downloadTableView->setGeometry(0, 0, wv, hv);
    if (HVProgressView *bar = storageBar()) {
        bar->setGeometry(0, hv - kStorageBarHeight, wv, kStorageBarHeight);
        refreshStorageBar();
    }
}

void HVDownloadVideoViewController::resizeEvent(QResizeEvent *event)
{
    KDBaseViewController::resizeEvent(event);
    layoutList();
}

HVProgressView *HVDownloadVideoViewController::storageBar() const
{
    for (HVProgressView *view : findChildren<HVProgressView *>(Qt::FindDirectChildrenOnly)) {
        if (view->property("tag").toInt() == kStorageBarTag)
            return view;
    }
    return nullptr;
}

double HVDownloadVideoViewController::storageFraction()
{
    const qint64 total = HVFileUtilPlus::totalDiskSpaceNotString();
    const qint64 free = HVFileUtilPlus::freeDiskSpaceNotString();
    // Unreadable sizes read as 0; never divide by a zero total.
    if (total <= 0 || free <= 0)
        return 0.0;
    return qBound(0.0, double(float(free) / float(total)), 1.0);
}

void HVDownloadVideoViewController::viewWillAppear(bool animated)
{
    KDBaseViewController::viewWillAppear(animated);
    StatusBar::setHidden(false, false);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this, kLoading);
    center.removeObserver(this, kLoaded);
    center.removeObserver(this, LinkNotification::Loaded);
    center.addObserver(this, kLoading, [this](const Notification &n) { videoFileDownloading(n); });
    center.addObserver(this, kLoaded, [this](const Notification &n) { videoFileDownloaded(n); });
    center.addObserver(this, LinkNotification::Loaded, [this](const Notification &n) { videoFileNotification(n); });
}

void HVDownloadVideoViewController::viewDidDisappear(bool animated)
{
    KDBaseViewController::viewDidDisappear(animated);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this, kLoading);
    center.removeObserver(this, kLoaded);
    center.removeObserver(this, LinkNotification::Loaded);
}

void HVDownloadVideoViewController::refreshRowOfTask(HVDownTask *task)
{
    if (m_downloadTableView)
        m_downloadTableView->refreshRowOfTask(*m_downingObjArr, task);
}

void HVDownloadVideoViewController::videoFileDownloading(const Notification &notification)
{
    // Progress redraws after the posting call has returned; the task may be gone by then.
    QPointer<HVDownTask> task = notification.objectAs<HVDownTask>();
    QTimer::singleShot(0, this, [this, task] { refreshRowOfTask(task.data()); });
}

void HVDownloadVideoViewController::videoFileDownloaded(const Notification &notification)
{
    refreshRowOfTask(notification.objectAs<HVDownTask>());
    refreshStorageBar();
}

void HVDownloadVideoViewController::refreshStorageBar()
{
    if (HVProgressView *bar = storageBar())
        bar->setProgressDestatileTotalDestatileFree(storageFraction(), HVFileUtilPlus::totalDiskSpace(),
                                                    HVFileUtilPlus::freeDiskSpace());
}

void HVDownloadVideoViewController::videoFileNotification(const Notification &notification)
{
    if (!notification.object.canConvert<HVResultObject>() || !m_downloadTableView)
        return;
    const HVResultObject result = notification.object.value<HVResultObject>();
    if (result.type() != QLatin1String("thumb") && result.type() != QLatin1String("idr"))
        return;
    const HVDownTaskList &list = HVFileDownManager::sharedFileDownManager()->fileList();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i) && list.at(i)->path() == result.path()) {
            // Only the first task of that camera path takes the picture.
            if (HVFileDownTableViewCell *cell = m_downloadTableView->cellForRowAtIndex(i))
                cell->setRObject(result);
            return;
        }
    }
}

int HVDownloadVideoViewController::numberOfRowsInTableView(HVDownloadTableView *)
{
    return int(m_downingObjArr->size());
}

HVFileDownTableViewCell *HVDownloadVideoViewController::cellForRow(HVDownloadTableView *table, int row)
{
    const HVDownTaskList &list = HVFileDownManager::sharedFileDownManager()->fileList();
    // The list can shrink under an open screen (a deleted file): no row then.
    if (row < 0 || row >= list.size() || !list.at(row))
        return nullptr;
    HVFileDownTableViewCell *cell = table->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = new HVFileDownTableViewCell(kCellIdentifier);
    cell->setTask(list.at(row));
    return cell;
}

void HVDownloadVideoViewController::didSelectRow(HVDownloadTableView *table, int row)
{
    const HVDownTaskList &list = HVFileDownManager::sharedFileDownManager()->fileList();
    if (row < 0 || row >= list.size() || !list.at(row))
        return;
    HVDownTask *task = list.at(row);
    task->toggleByTap();
    if (HVFileDownTableViewCell *cell = table->cellForRowAtIndex(row))
        cell->setTask(task);
}

void HVDownloadVideoViewController::dismissModal()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}
