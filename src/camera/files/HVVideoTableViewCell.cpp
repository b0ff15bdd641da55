/*
 * Shows one video as a list row and fills in picture and duration as they arrive. setFmObject puts
 * up defaults and looks in the thumbnail cache; on a miss askCamera requests the key frame, and
 * setRObject later decodes the answer and reads the duration from the cache. The results come
 * through callbacks, so m_showing numbers each new filling of the row and a callback holding an
 * old number is dropped. m_hasThumbnail records that a real picture is up.
 */
#include "HVVideoTableViewCell.h"

#include "CrossDissolve.h"
#include "CustomColors.h"
#include "FileBrowserArt.h"
#include "Fonts.h"
#include "HVFileThumbnails.h"
#include "HVSettingUtil.h"
#include "HVThumbClient.h"
#include "HVThumbImageView.h"
#include "MainScreen.h"

namespace {

constexpr int kDissolveMs = 1000;

QLabel *rowLabel(QWidget *parent, const char *name, const QRect &frame, const QString &text, Fonts::Face face,
                 int pixelSize, Qt::Alignment alignment)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(frame);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFont(Fonts::face(face, pixelSize));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // The labels let mouse events through, so a tap on the text reaches the row beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

HVVideoTableViewCell::HVVideoTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier)
{
    setObjectName(QStringLiteral("videoCell"));
    againInit();
}

// The height is a whole-number division that rounds down: a width of 320 gives 143, a width of 375
// gives 167.
QSize HVVideoTableViewCell::imageSize()
{
    const int w = MainScreen::width();
    return QSize(w, w * 143 / 320);
}

// Has to stay in step with imageSize: its height plus one pixel, so 144 for a width of 320 and 168
// for 375.
int HVVideoTableViewCell::rowHeight()
{
    return 143 * MainScreen::width() / 320 + 1;
}

// Creates the row's child widgets and is called once, by the constructor. The label texts set here
// are placeholders until a record is given.
void HVVideoTableViewCell::againInit()
{
    const int w = MainScreen::width();
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(3, 3, 3));
    setPalette(palette);

    // Created first, because later siblings are drawn above earlier ones and the labels have to
    // lie over the picture.
    m_imgView = new HVThumbImageView(this);
    m_imgView->setObjectName(QStringLiteral("imgView"));
    m_imgView->setGeometry(QRect(QPoint(0, 0), imageSize()));
    m_imgView->setScaledContents(true);
    m_imgView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imgView->setPixmap(FileBrowserArt::imageNamed(QStringLiteral("video_default")));

    m_labelDay = rowLabel(this, "labelDay", QRect(10, 10, 30, 30), QStringLiteral("20"), Fonts::Face::Condensed, 30,
                          Qt::AlignHCenter);
    auto *separator = new QWidget(this);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setGeometry(41, 10, 1, 30);
    separator->setAttribute(Qt::WA_TransparentForMouseEvents);
    QColor grey = CustomColors::customGrayColor();
    grey.setAlphaF(0.3f);
    separator->setAutoFillBackground(true);
    QPalette separatorPalette = separator->palette();
    separatorPalette.setColor(QPalette::Window, grey);
    separator->setPalette(separatorPalette);
    m_labelMouth = rowLabel(this, "labelMouth", QRect(48, 10, 30, 15), QStringLiteral("10"),
                            Fonts::Face::CondensedLight, 13, Qt::AlignLeft);
    m_labelYear = rowLabel(this, "labelYear", QRect(48, 25, 50, 15), QStringLiteral("2014"),
                           Fonts::Face::CondensedLight, 13, Qt::AlignLeft);
    m_labelTime = rowLabel(this, "labelTime", QRect(w - 100, 10, 100, 30), QStringLiteral("00:22:00"),
                           Fonts::Face::Condensed, 25, Qt::AlignHCenter);
    m_countNumAtIndex = rowLabel(this, "countNumAtIndex", QRect(w - 100, 80, 100, 30), QStringLiteral("0/0"),
                                 Fonts::Face::Condensed, 25, Qt::AlignHCenter);
}

// Without a record, or with a shorter time text, value() yields empty strings and the labels go
// blank. "2015-03-07 10:00:00" gives 2015, 03 and 07.
void HVVideoTableViewCell::showDate()
{
    // "2015-03-07 10:00:00": year, month and day are the first ten characters.
    const QStringList parts = (m_fmObject ? m_fmObject->time.left(10) : QString()).split(QLatin1Char('-'));
    m_labelYear->setText(parts.value(0));
    m_labelMouth->setText(parts.value(1));
    m_labelDay->setText(parts.value(2));
}

// Gives the row another video, or none. The record and the date are renewed on every call, the
// picture and duration only when the video differs or has no picture yet.
void HVVideoTableViewCell::setFmObject(const HVFileManagerObject::Ptr &record)
{
    const QString path = record ? record->path : QString();
    const bool sameFile = m_fmObject && record && m_fmObject->path == path;
    m_fmObject = record;
    m_imgView->setPath(path);
    showDate();
    // A reload that gives the row the video it already shows keeps the picture
    // and the duration it got with it.
    if (sameFile && m_hasThumbnail)
        return;
    // From here on, callbacks started for the earlier content find a different number and leave
    // the row alone.
    const quint64 showing = ++m_showing;
    // A dissolve still running for the earlier video could otherwise go on over the default
    // picture.
    CrossDissolve::stop(m_imgView);
    m_hasThumbnail = false;
    m_imgView->setPixmap(FileBrowserArt::imageNamed(QStringLiteral("video_default")));
    // The record's own duration stands in until the cache gives one.
    m_labelTime->setText(HVSettingUtil::turnDurationToTime(record ? record->duration : QString()));
    if (!record)
        return;
    HVFileThumbnails::lookup(this, path, record->pathMain, imageSize(),
                             [this, showing](const QImage &cached, const QString &duration) {
                                 if (showing != m_showing)
                                     return;
                                 // A null picture means it is not cached; only then is the camera
                                 // asked.
                                 if (cached.isNull()) {
                                     askCamera();
                                     return;
                                 }
                                 m_hasThumbnail = true;
                                 m_imgView->setPixmap(QPixmap::fromImage(cached));
                                 m_labelTime->setText(HVSettingUtil::turnDurationToTime(duration));
                             });
}

void HVVideoTableViewCell::askCamera()
{
    if (!m_fmObject)
        return;
    // The queue asks for the main file's duration first when none is cached.
    m_request.ask(*m_fmObject, m_imgView, QStringLiteral("idr"));
}

void HVVideoTableViewCell::settleRequest()
{
    m_request.settle();
}

// Takes the camera's answer for the video the row shows now. m_showing is read but not raised,
// since the content stays the same; moving the row to another video while decoding runs makes the
// result stale.
void HVVideoTableViewCell::setRObject(const HVResultObject &result)
{
    m_rObject = result;
    m_request.reset();
    const quint64 showing = m_showing;
    // Copied now, because the row may hold another record by the time the callback runs.
    const QString pathMain = m_fmObject ? m_fmObject->pathMain : QString();
    HVFileThumbnails::decode(
        this, result.loadedData(), true, MainScreen::width(), m_imgView->path(), imageSize(),
        [this, showing, pathMain](const QImage &picture) {
            if (showing != m_showing)
                return;
            // No picture from the bytes: the default one stays.
            QPixmap shown = picture.isNull() ? FileBrowserArt::imageNamed(QStringLiteral("video_default"))
                                             : QPixmap::fromImage(picture);
            // After a failed decode this stays false, so the next setFmObject with the same video
            // starts over instead of keeping the default picture.
            m_hasThumbnail = !picture.isNull();
            CrossDissolve::run(m_imgView, shown, kDissolveMs);
            // The media-info reply came before the key frame and was cached.
            HVFileThumbnails::lookup(this, QString(), pathMain, QSize(),
                                     [this, showing](const QImage &, const QString &duration) {
                                         if (showing == m_showing)
                                             m_labelTime->setText(HVSettingUtil::turnDurationToTime(duration));
                                     });
        });
}
