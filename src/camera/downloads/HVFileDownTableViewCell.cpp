/*
 * Draws one download row and keeps it in step with its task. The constructor builds the child
 * widgets once; after that setTask() refills them from the task's current state, both for a reused
 * row and for a progress refresh. The thumbnail comes from the disk cache, or a request is sent
 * and the default photo picture stands in. The answer arrives later through setRObject(), which
 * decodes it, stores it in the cache and dissolves it in. The path held by the thumbnail view
 * links these steps, since it gives the key under which the picture is stored.
 */
#include "HVFileDownTableViewCell.h"

#include "HVFileManagerObject.h"

#include "CrossDissolve.h"
#include "CustomColors.h"
#include "DecodeFrame.h"
#include "DiskCache.h"
#include "DownloadArt.h"
#include "Fonts.h"
#include "HVDownTask.h"
#include "HVFileSendObject.h"
#include "HVThumbClient.h"
#include "HVThumbImageView.h"
#include "Localization.h"
#include "MainScreen.h"
#include "QXProgressView.h"

#include <QPainter>

namespace {

const QColor kAccent(206, 67, 49);
constexpr qint64 kThumbCacheSeconds = 86400;
constexpr int kDissolveMs = 1000;

void styleLabel(QLabel *label, const QFont &font, Qt::Alignment alignment, const QString &text)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setAutoFillBackground(false);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setText(text);
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The task's speed is a byte count per second: shown as a rate; before its
// first sample there is none to show (not a bare "/s").
QString rateText(const QString &speed)
{
    if (speed.trimmed().isEmpty())
        return QString();
    // A speed that already ends in "/s" or "/S" is kept, so "12 KB/S" does not turn into "12
    // KB/S/s".
    return speed.endsWith(QLatin1String("/s"), Qt::CaseInsensitive) ? speed : speed + QLatin1String("/s");
}

} // namespace

HVFileDownTableViewCell::HVFileDownTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier)
{
    againInit();
}

// Creates all child widgets, so it must run once per cell; a second run would lay a new set over
// the old one.
void HVFileDownTableViewCell::againInit()
{
    const int w = MainScreen::width();
    resize(w, kRowHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(3, 3, 3));
    setPalette(palette);

    m_thumbImgView = new HVThumbImageView(this);
    m_thumbImgView->setObjectName(QStringLiteral("thumbImgView"));
    m_thumbImgView->setGeometry(15, 15, 70, 50);
    m_thumbImgView->setPixmap(DownloadArt::imageNamed(QStringLiteral("video_default")));

    m_labelName = new QLabel(this);
    m_labelName->setObjectName(QStringLiteral("labelName"));
    m_labelName->setGeometry(100, 10, 150, 25);
    styleLabel(m_labelName, Fonts::face(Fonts::Face::HelveticaBold, 13), Qt::AlignLeft, QStringLiteral("XXXX3349.jpg"));

    m_progress = new QXProgressView(QRect(100, 37, 150, 10), this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setNoColor(QColor(27, 26, 26));
    m_progress->setPrsColor(kAccent);
    m_progress->setBorderColor(QColor(36, 36, 36));
    m_progress->setBorderWidth(1);
    m_progress->setProgress(0);

    QFont small;
    small.setPixelSize(10);
    m_labelDownloadNum = new QLabel(this);
    m_labelDownloadNum->setObjectName(QStringLiteral("labelDownloadNum"));
    m_labelDownloadNum->setGeometry(kByteTextFrame);
    styleLabel(m_labelDownloadNum, small, Qt::AlignLeft, QStringLiteral("0.0MB/0.0MB"));

    m_buttonDown = new QPushButton(this);
    m_buttonDown->setObjectName(QStringLiteral("buttonDown"));
    m_buttonDown->setGeometry(w - 10 - 44, 15, 40, 40);
    m_buttonDown->setFlat(true);
    m_buttonDown->setFocusPolicy(Qt::NoFocus);
    m_buttonDown->setIconSize(QSize(40, 40));
    m_buttonDown->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // A touch on the status image is a touch on the row.
    m_buttonDown->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Mouse events pass through the button and it takes no focus, so a tap on the row does not
    // arrive here; a click() made from code does.
    connect(m_buttonDown, &QPushButton::clicked, this, [this] { downClick(); });
    setStatusImage(QStringLiteral("down_begin"));

    m_labelSpeed = new QLabel(this);
    m_labelSpeed->setObjectName(QStringLiteral("labelSpeed"));
    // Wide enough for a rate such as "999.9 KB/s", its right edge where the row's texts end.
    m_labelSpeed->setGeometry(w - 20 - 70, 65, 70, 15);
    styleLabel(m_labelSpeed, small, Qt::AlignRight, QStringLiteral("0KB/S"));

    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("separatorLine"));
    line->setGeometry(0, 79, w, 1);
    line->setAutoFillBackground(true);
    QColor grey = CustomColors::customGrayColor();
    grey.setAlphaF(0.3f);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, grey);
    line->setPalette(linePalette);
}

// With true, the label must already hold its final text, because that text is measured here and
// replaced by a shortened one if it does not fit. Calling with false restores the frame but not
// the text.
void HVFileDownTableViewCell::showMessage(bool message)
{
    // A failure's message takes the bar's place as well, on up to two lines
    // that reach the status image; the byte text keeps its one line.
    m_labelDownloadNum->setWordWrap(message);
    if (!message) {
        m_labelDownloadNum->setGeometry(kByteTextFrame);
        return;
    }
    const int left = kByteTextFrame.left();
    // The frame runs from the bar's top to the byte text's lower edge and stops 6 short of the
    // status image. QRect::bottom() is one less than y plus height, hence the + 1.
    const QRect frame(left, m_progress->y(), m_buttonDown->x() - 6 - left,
                      kByteTextFrame.bottom() + 1 - m_progress->y());
    m_labelDownloadNum->setGeometry(frame);
    // Longer still: what fits, ending in an ellipsis.
    const QFontMetrics metrics(m_labelDownloadNum->font());
    const QString text = m_labelDownloadNum->text();
    const auto fits = [&](const QString &candidate) {
        const QRect used = metrics.boundingRect(QRect(QPoint(), frame.size()), Qt::TextWordWrap, candidate);
        // The width is tested too, because a single long word cannot wrap and would run out of the
        // frame sideways.
        return used.height() <= frame.height() && used.width() <= frame.width();
    };
    QString shown = text;
    // Starts from two full lines' worth and gives up one average character at a time, since
    // wrapping at words can leave part of a line empty. Each try shortens the full text, not the
    // last result, so there is one ellipsis at most. The loop also ends when the width reaches
    // zero.
    for (int width = frame.width() * 2; width > 0 && !fits(shown); width -= metrics.averageCharWidth())
        shown = metrics.elidedText(text, Qt::ElideRight, width);
    m_labelDownloadNum->setText(shown);
}

QString HVFileDownTableViewCell::thumbTypeForPath(const QString &path)
{
    // The one photo-or-video rule of the camera side ("mp4" in any letter case).
    return HVFileManagerObject::isVideoName(path) ? QStringLiteral("idr") : QStringLiteral("thumb");
}

void HVFileDownTableViewCell::setStatusImage(const QString &name)
{
    m_statusImage = name;
    m_buttonDown->setIcon(name.isEmpty() ? QIcon() : QIcon(DownloadArt::imageNamed(name)));
}

void HVFileDownTableViewCell::setTask(HVDownTask *task)
{
    m_task = task;
    // A reused row must not finish dissolving in the previous task's picture.
    CrossDissolve::stop(m_thumbImgView);
    // A null task ends the dissolve and nothing more; the row keeps the texts and picture it had.
    if (!task)
        return;
    const QString path = task->path();
    // Set before the request goes out, because setRObject() stores the arriving picture under this
    // view's path.
    m_thumbImgView->setPath(path);
    const QImage cached = DiskCache::shared().imageForKey(HVThumbClient::cacheKeyForText(path));
    if (!cached.isNull()) {
        m_thumbImgView->setPixmap(QPixmap::fromImage(cached));
    } else {
        m_thumbImgView->setPixmap(DownloadArt::imageNamed(QStringLiteral("photo_default")));
        auto request = std::make_shared<HVFileSendObject>();
        request->setPath(path);
        request->setImgView(m_thumbImgView);
        request->setType(thumbTypeForPath(path));
        HVThumbClient::sharedManager()->sendFileThumToFileQueue(request);
    }

    m_labelName->setText(task->name());
    // Undoes what a failed or saving task left on a reused row: red text and, after a failure, the
    // two-line frame. The cases below turn these on again where needed, so the reset has to come
    // first.
    setTextColour(m_labelDownloadNum, Qt::white);
    showMessage(false);

    switch (task->status()) {
    case HVDownTask::Downloading:
    case HVDownTask::Waiting:
    case HVDownTask::Stopped:
        m_progress->setVisible(true);
        m_progress->setProgress(task->progress());
        m_labelDownloadNum->setText(task->bytesProgress());
        // A stopped task shows "0 KB" as it stands; a running or waiting one its rate.
        m_labelSpeed->setText(task->status() == HVDownTask::Stopped ? QStringLiteral("0 KB") : rateText(task->speed()));
        setStatusImage(task->status() == HVDownTask::Downloading ? QStringLiteral("down_begin")
                       : task->status() == HVDownTask::Waiting   ? QStringLiteral("status_waiting")
                                                                 : QStringLiteral("down_stop"));
        break;
    case HVDownTask::InAlbum:
        m_progress->setVisible(false);
        m_labelDownloadNum->setText(task->bytesProgress());
        m_labelSpeed->setText(QString());
        // An empty name removes the icon; otherwise a reused row would keep the previous task's.
        setStatusImage(QString());
        break;
    case HVDownTask::Failed:
        m_progress->setVisible(false);
        m_labelDownloadNum->setText(task->error());
        setTextColour(m_labelDownloadNum, kAccent);
        // Comes after setText(), as the error text is what gets measured and shortened.
        showMessage(true);
        m_labelSpeed->setText(QString());
        setStatusImage(QStringLiteral("down_stop"));
        break;
    case HVDownTask::Downloaded:
        m_progress->setVisible(false);
        m_labelDownloadNum->setText(localized("file_saving"));
        setTextColour(m_labelDownloadNum, kAccent);
        m_labelSpeed->setText(QString());
        setStatusImage(QString());
        break;
    // A status not listed leaves the bar, the byte and speed texts and the icon as they were;
    // name, thumbnail and text colour have already changed.
    default:
        break;
    }
}

// Takes the camera's answer for this row's thumbnail. The task's path decides how the bytes are
// read: for a video they go through the frame decoder, for a photo they are loaded as an image
// file. Empty or unreadable data ends as a null picture in both cases.
void HVFileDownTableViewCell::setRObject(const HVResultObject &result)
{
    m_rObject = result;
    // Without a task, the path last given to the thumbnail view decides.
    const QString taskPath = m_task ? m_task->path() : m_thumbImgView->path();
    QImage picture;
    if (HVFileManagerObject::isVideoName(taskPath)) {
        if (!result.loadedData().isEmpty()) {
            DecodeFrame decoder(MainScreen::width());
            if (decoder.setupFFmpeg())
                picture = decoder.decodeFrametoRgb(result.loadedData());
            // Runs whether or not the setup succeeded.
            decoder.deinitFFmpeg();
        }
    } else {
        picture = QImage::fromData(result.loadedData());
    }
    // A failed decode is not stored, so the next setTask() misses the cache and asks the camera
    // again.
    if (!picture.isNull())
        DiskCache::shared().setImageForKey(picture, HVThumbClient::cacheKeyForText(m_thumbImgView->path()),
                                           kThumbCacheSeconds);
    showThumbnail(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

void HVFileDownTableViewCell::showThumbnail(const QPixmap &picture)
{
    // The dissolve lasts a second, during which the row may be given another task; setTask() stops
    // it for that reason.
    CrossDissolve::run(m_thumbImgView, picture, kDissolveMs);
}
