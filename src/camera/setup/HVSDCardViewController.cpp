/*
 * Shows how full the memory card is and formats it on request. getSpace sends two questions; their
 * answers come back through socketServeSuccess, gather in m_mutArrSpace and go to dealNumber once
 * both are there. Formatting first passes a dialog, whose tag decides whether the downloads are
 * dropped before the command goes out. The camera's answer to that command starts a new round of
 * getSpace, which brings the display up to date.
 */
#include "HVSDCardViewController.h"

#include "AlertView.h"
#include "CameraMessages.h"
#include "CustomColors.h"
#include "HVDownTask.h"
#include "HVFileDownManager.h"
#include "HVFileUtilPlus.h"
#include "HVJsonPaser.h"
#include "HVSendCommandHandler.h"
#include "KDSocketServe.h"
#include "Localization.h"
#include "MainScreen.h"
#include "QXProgressView.h"
#include "SettingsArt.h"

#include <QDir>
#include <QLabel>
#include <QPointer>

HVSDCardViewController::HVSDCardViewController(QWidget *parent) : KDBaseViewController(parent)
{
    setObjectName(QStringLiteral("HVSDCardViewController"));
}

void HVSDCardViewController::viewDidLoad()
{
    KDBaseViewController::viewDidLoad();
    // Set before getSpace, so that the answers to its questions reach this screen.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
    setTitle(localized("SDCard"));
    m_mutArrSpace.clear();
    // The labels and the bar must exist before a reply comes in, because dealNumber writes to them
    // without a check.
    viewInit();
    getSpace();
}

void HVSDCardViewController::viewWillAppear(bool animated)
{
    KDBaseViewController::viewWillAppear(animated);
    // Claimed again on each appearance, since another screen may have become the delegate in the
    // meantime.
    KDSocketServe::sharedSocketServe()->setDelegate(this);
}

void HVSDCardViewController::viewInit()
{
    const int w = MainScreen::width();
    QWidget *content = scrolleView();

    m_labelSapce = new QLabel(localized("sdcard_size").arg(QStringLiteral("0G"), QStringLiteral("0G")), content);
    m_labelSapce->setObjectName(QStringLiteral("labelSapce"));
    m_labelSapce->setGeometry(20, 30, 200, 20);
    QFont font = m_labelSapce->font();
    font.setPixelSize(14);
    m_labelSapce->setFont(font);
    m_labelSapce->setStyleSheet(QStringLiteral("color: black; background: transparent;"));

    m_labelProgress = new QLabel(QStringLiteral("0%"), content);
    m_labelProgress->setObjectName(QStringLiteral("labelProgress"));
    m_labelProgress->setGeometry(w - 70, 40, 50, 20);
    // The sizes' 14 points: at the platform's 17 a share such as "100.0%"
    // would not fit its 50 points.
    m_labelProgress->setFont(font);
    m_labelProgress->setStyleSheet(QStringLiteral("color: black; background: transparent;"));

    m_progress = new QXProgressView(QRect(20, 75, w - 40, 10), content);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setNoColor(CustomColors::customGrayColor());
    m_progress->setPrsColor(QColor(206, 67, 49));
    m_progress->setBorderColor(CustomColors::customGrayColor());
    m_progress->setProgress(0);

    m_formatButton = new SettingsImageButton(content);
    m_formatButton->setObjectName(QStringLiteral("formatButton"));
    m_formatButton->setText(localized("FormatSDCard"));
    m_formatButton->setTitleColors(Qt::black, Qt::black);
    m_formatButton->setImageNames(QStringLiteral("setting_finish_bg"), QStringLiteral("setting_finish_oc"));
    m_formatButton->setGeometry(w / 2 - 150, 150, 300, 44);
    connect(m_formatButton, &QPushButton::clicked, this, [this] { formatSDCard(); });
}

// Clearing drops a single value left from an earlier round; otherwise an old total would be paired
// with the new total and be read as total and free.
void HVSDCardViewController::getSpace()
{
    // Paired by order only: the total is always asked first.
    m_mutArrSpace.clear();
    HVSendCommandHandler::getSapceType(QStringLiteral("total"));
    HVSendCommandHandler::getSapceType(QStringLiteral("free"));
}

void HVSDCardViewController::socketServeSuccess(KDSocketServe *, const QVariantMap &reply)
{
    switch (HVJsonPaser::intValue(reply.value(QStringLiteral("msg_id")), -1)) {
    case CameraMsg::CardSpace:
        m_mutArrSpace.append(reply.value(QStringLiteral("param")));
        // Compares with exactly two: the first value only waits, and a third one would be stored
        // without a new display until getSpace clears the list.
        if (m_mutArrSpace.size() == 2)
            dealNumber();
        break;
    case CameraMsg::Format:
        getSpace();
        break;
    default:
        break;
    }
}

double HVSDCardViewController::usedShare(qint64 totalKb, qint64 freeKb)
{
    // A card reported without size shows an empty bar, not NaN; nonsense
    // values stay within the bar.
    if (totalKb <= 0)
        return 0;
    // With a total of 1000 and 250 free this gives 0.75. With 1200 free it gives -0.2, which the
    // next line raises to 0; a negative free value would give more than 1 and is cut to 1.
    const float used = float(totalKb - freeKb) / float(totalKb);
    return qBound(0.0, double(used), 1.0);
}

void HVSDCardViewController::dealNumber()
{
    // Position 0 is the total and position 1 the free space, in the order of the questions.
    // value() yields an invalid QVariant for a missing entry instead of reading past the end.
    const qint64 total = HVJsonPaser::integerValue(m_mutArrSpace.value(0));
    const qint64 free = HVJsonPaser::integerValue(m_mutArrSpace.value(1));
    const double used = usedShare(total, free);
    // The text takes the free space first and the total second, the reverse of the list. Both go
    // into one arg call, so a percent sign in the first cannot be taken for a placeholder.
    m_labelSapce->setText(
        localized("sdcard_size").arg(HVFileUtilPlus::turnToGMK(free), HVFileUtilPlus::turnToGMK(total)));
    // A share of 0.75 reads "75.0%".
    m_labelProgress->setText(QString::asprintf("%.1f%%", used * 100));
    m_progress->setProgress(used);
    m_shownProgress = used;
}

bool HVSDCardViewController::hasUnfinishedDownloads()
{
    // A download running right now is unfinished as much as a waiting or a
    // stopped one: formatting would pull the file from under it.
    for (const HVDownTask *task : HVFileDownManager::sharedFileDownManager()->fileList()) {
        if (!task)
            continue;
        const qint64 status = task->status();
        if (status == HVDownTask::Downloading || status == HVDownTask::Waiting || status == HVDownTask::Stopped)
            return true;
    }
    return false;
}

void HVSDCardViewController::formatSDCard()
{
    // Asked once and kept in the tag, so the action after OK matches the question the user saw.
    const bool unfinished = hasUnfinishedDownloads();
    // The dialog belongs to the window and can outlive this screen; its callback then does
    // nothing.
    QPointer<HVSDCardViewController> self(this);
    auto *alert = new AlertView(
        QString(), localized(unfinished ? "format_SD_error" : "Format SDCard or not"), localized("Cancel"),
        {localized("OK")},
        [self](AlertView *a, int index) {
            if (self)
                self->alertViewClickedButtonAtIndex(a, index);
        },
        window());
    alert->setTag(unfinished ? kFormatWithDownloadsTag : kFormatTag);
    alert->show();
}

void HVSDCardViewController::alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex)
{
    // Index 1 is OK; any other button, Cancel included, leaves card and downloads alone.
    if (!alert || buttonIndex != 1)
        return;
    if (alert->tag() == kFormatWithDownloadsTag)
        abandonDownloads();
    else if (alert->tag() != kFormatTag)
        return;
    // Sent after the downloads have been given up.
    HVSendCommandHandler::format();
}

void HVSDCardViewController::abandonDownloads()
{
    HVFileUtilPlus::clearKeyedCache();
    HVFileDownManager *downloads = HVFileDownManager::sharedFileDownManager();
    downloads->removeDownTask();
    // The download folder is emptied, but a finished file on its way into the
    // album is left to arrive there.
    const QString folder = HVFileUtilPlus::getFilePath(HVFileUtilPlus::kDownFolder);
    // An empty path would make QDir stand for the current working directory, and its contents
    // would be deleted.
    if (!folder.isEmpty()) {
        const QStringList saving = HVFileUtilPlus::namesBeingSaved();
        // Hidden and System also bring up dot files and broken links. Without NoDotAndDotDot the
        // list would hold the folder itself and its parent, and the loop would delete those.
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo &entry : entries) {
            if (saving.contains(entry.fileName()))
                continue;
            // isDir follows links, so a link to a folder is sorted out here and removed as a
            // single entry; its target keeps its contents.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(entry.absoluteFilePath());
        }
    }
    downloads->clearFileList();
}
