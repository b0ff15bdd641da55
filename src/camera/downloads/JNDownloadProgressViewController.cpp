/*
 * Shows the shared download manager's list as a black table and keeps its rows current. Loading
 * takes a pointer to that list and then builds the table with this object as its data source, so
 * row counts and cells come from the live list rather than a copy. Between appearing and
 * disappearing, notifications redraw the row of the task they carry, while a tap changes the task
 * and redraws its row directly. The list pointer is used unchecked, so viewDidLoad has to run
 * before any row is asked for.
 */
#include "JNDownloadProgressViewController.h"
#include "DownloadNames.h"

#include "HUD.h"
#include "HVFileDownManager.h"
#include "HVFileDownTableViewCell.h"
#include "Localization.h"
#include "MainScreen.h"
#include "NotificationCenter.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>

namespace {

const QString &kLoading = DownloadNotification::Loading;
const QString &kLoaded = DownloadNotification::Loaded;

void paintBlack(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

JNDownloadProgressViewController::JNDownloadProgressViewController(QWidget *parent) : JNFatherViewController(parent) {}

JNDownloadProgressViewController::~JNDownloadProgressViewController()
{
    // The handlers capture this object, so they must be gone before it is, even when it is
    // destroyed without having disappeared first.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void JNDownloadProgressViewController::viewDidLoad()
{
    JNFatherViewController::viewDidLoad();
    if (QScrollArea *scroll = scrolleView()) {
        paintBlack(scroll->viewport());
        if (QWidget *content = contentView())
            paintBlack(content);
    }
    setTitle(localized("sns_download_management"));
    // Points at the manager's own list, which this screen does not own. It is set before
    // setupTableView because the data source methods dereference it.
    m_downingList = &HVFileDownManager::sharedFileDownManager()->fileList();
    setupTableView();
    // Runs after the table is built, so that the label, a later child of the same content view,
    // lies above the black table.
    if (m_downingList->isEmpty()) {
        const int ws = MainScreen::width();
        const int hs = MainScreen::height();
        m_emptyLabel = new QLabel(localized("sns_noDownloading"), contentView());
        m_emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
        m_emptyLabel->setAlignment(Qt::AlignCenter);
        m_emptyLabel->setWordWrap(true);
        QFont font = m_emptyLabel->font();
        font.setPixelSize(15);
        font.setBold(true);
        m_emptyLabel->setFont(font);
        QPalette palette = m_emptyLabel->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        m_emptyLabel->setPalette(palette);
        QRect bounds(0, 0, 200, 100);
        // On a 375 by 667 screen the centre is (187, 283): integer halves, then 50 up.
        bounds.moveCenter(QPoint(ws / 2, hs / 2 - 50));
        m_emptyLabel->setGeometry(bounds);
        m_emptyLabel->show();
        m_emptyLabel->raise();
    }
}

void JNDownloadProgressViewController::setupTableView()
{
    QWidget *content = contentView();
    m_tableViewDownload = new HVDownloadTableView(content ? content : this);
    m_tableViewDownload->setObjectName(QStringLiteral("tableViewDownload"));
    m_tableViewDownload->setRowHeight(kRowHeight);
    // A palette rather than a style sheet: a sheet would cascade into the rows' bars.
    for (QWidget *w :
         {static_cast<QWidget *>(m_tableViewDownload), m_tableViewDownload->viewport(), m_tableViewDownload->widget()})
        paintBlack(w);
    m_tableViewDownload->setGeometry(0, 0, MainScreen::width(), MainScreen::height() - 64);
    // The data source goes in before the reload, which needs it to fill the table.
    m_tableViewDownload->setDataSource(this);
    m_tableViewDownload->reloadData();
    m_tableViewDownload->show();
}

void JNDownloadProgressViewController::viewDidAppear(bool animated)
{
    JNFatherViewController::viewDidAppear(animated);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Appearing again must not double the handlers.
    center.removeObserver(this, kLoading);
    center.removeObserver(this, kLoaded);
    center.addObserver(this, kLoading, [this](const Notification &n) { downLoading(n); });
    center.addObserver(this, kLoaded, [this](const Notification &n) { downLoaded(n); });
}

void JNDownloadProgressViewController::viewWillDisappear(bool animated)
{
    JNFatherViewController::viewWillDisappear(animated);
    // Drops both handlers, so notifications posted while the screen is away reach nothing here;
    // viewDidAppear registers them again.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (QScrollArea *scroll = scrolleView()) {
        // Repeats until the call reports nothing hidden, since more than one HUD may be on the
        // view.
        while (HUD::hideHUDForView(scroll)) {
        }
    }
}

HVDownTask *JNDownloadProgressViewController::taskAt(int row) const
{
    // The list can shrink under an open screen (a deleted camera file).
    if (row < 0 || row >= m_downingList->size())
        return nullptr;
    // With three tasks, rows 0 to 2 get here; -1 and 3 have already returned null, which callers
    // must check.
    return m_downingList->at(row);
}

// Passes the current list with the task instead of a remembered row number, which would go stale
// once an earlier entry is removed.
void JNDownloadProgressViewController::refreshRowOfTask(HVDownTask *task)
{
    if (m_tableViewDownload)
        m_tableViewDownload->refreshRowOfTask(*m_downingList, task);
}

void JNDownloadProgressViewController::downLoading(const Notification &notification)
{
    // Redrawn after the posting call has returned; the task may be gone by then.
    QPointer<HVDownTask> task = notification.objectAs<HVDownTask>();
    // The QPointer turns null if the task is deleted before the timer fires, and having this
    // object as context cancels the call if the screen goes first.
    QTimer::singleShot(0, this, [this, task] { refreshRowOfTask(task.data()); });
}

void JNDownloadProgressViewController::downLoaded(const Notification &notification)
{
    refreshRowOfTask(notification.objectAs<HVDownTask>());
}

int JNDownloadProgressViewController::numberOfRowsInTableView(HVDownloadTableView *)
{
    return int(m_downingList->size());
}

HVFileDownTableViewCell *JNDownloadProgressViewController::cellForRow(HVDownloadTableView *table, int row)
{
    HVDownTask *task = taskAt(row);
    if (!task)
        return nullptr;
    HVFileDownTableViewCell *cell = table->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = new HVFileDownTableViewCell(kCellIdentifier);
    // Needed for reused cells as well as new ones: a dequeued cell would otherwise still show the
    // task it was last given.
    cell->setTask(task);
    return cell;
}

void JNDownloadProgressViewController::didSelectRow(HVDownloadTableView *table, int row)
{
    HVDownTask *task = taskAt(row);
    if (!task)
        return;
    task->toggleByTap();
    // The row does not observe its task, so it is handed the task again to show the new state;
    // with no cell for the row there is nothing to redraw.
    if (HVFileDownTableViewCell *cell = table->cellForRowAtIndex(row))
        cell->setTask(task);
}
