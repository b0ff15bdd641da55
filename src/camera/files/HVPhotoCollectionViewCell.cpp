/*
 * Shows one photo's thumbnail and its selection border. setFmObject puts up a default picture and
 * looks in the thumbnail cache; on a miss askCamera passes a request on, and the camera's bytes
 * come back through setRObject to be decoded. Both ways end in showPicture. Cells are given new
 * files while such work is under way, so each callback keeps the value of m_showing it started
 * with and gives up if that has changed. The selection itself lives in the shared record, and the
 * cell only draws it.
 */
#include "HVPhotoCollectionViewCell.h"

#include "CrossDissolve.h"
#include "FileBrowserArt.h"
#include "HVFileThumbnails.h"
#include "HVThumbClient.h"
#include "HVThumbImageView.h"
#include "LongPressGestureRecognizer.h"
#include "MainScreen.h"

namespace {
constexpr int kDissolveMs = 1000;
} // namespace

HVPhotoCollectionViewCell::HVPhotoCollectionViewCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("photoCell"));
    againInit();
}

// A quarter of the screen width after 10 points are taken off, in whole numbers: 375 wide gives
// 365 / 4 = 91.
int HVPhotoCollectionViewCell::imageSide()
{
    return (MainScreen::width() - 10) / 4;
}

void HVPhotoCollectionViewCell::againInit()
{
    if (!m_imgView) {
        m_imgView = new HVThumbImageView(this);
        m_imgView->setObjectName(QStringLiteral("imgView"));
        m_imgView->setGeometry(0, 0, imageSide(), imageSide());
        m_imgView->setScaledContents(true);
        // The cell takes the touches (its long press, the grid's taps).
        m_imgView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_imgView->setPixmap(FileBrowserArt::imageNamed(QStringLiteral("video_default")));
    }
    // May be called again: the image view is made once, but the recogniser is replaced, so that
    // one press is not reported twice.
    delete m_longPress;
    m_longPress = new LongPressGestureRecognizer(this, [this](LongPressGestureRecognizer *r) { longPress(r); });
    m_longPress->setMinimumPressDuration(kLongPressMs);
    // A recognised press is no tap on the grid; a failed one is handed on.
    m_longPress->setDelaysTouchesBegan(true);
}

void HVPhotoCollectionViewCell::showSelection()
{
    const bool selected = m_fmObject && m_fmObject->isSelect;
    m_imgView->setStyleSheet(selected ? QStringLiteral("border: %1px solid white;").arg(kSelectedBorder) : QString());
}

void HVPhotoCollectionViewCell::setFmObject(const HVFileManagerObject::Ptr &record)
{
    const QString path = record ? record->path : QString();
    // Worked out before m_fmObject is overwritten, as it compares the old record with the new one.
    const bool sameFile = m_fmObject && record && m_fmObject->path == path;
    m_fmObject = record;
    m_imgView->setPath(path);
    showSelection();
    // A reload that gives the cell the file it already shows keeps the picture.
    if (sameFile && m_hasThumbnail)
        return;
    // From here on, lookups and decodes begun for the previous file no longer match and are
    // ignored.
    const quint64 showing = ++m_showing;
    // A dissolve still running for the old file would otherwise go on over the default picture.
    CrossDissolve::stop(m_imgView);
    m_hasThumbnail = false;
    m_imgView->setPixmap(FileBrowserArt::imageNamed(QStringLiteral("photo_default")));
    if (!record)
        return;
    const QSize side(imageSide(), imageSide());
    HVFileThumbnails::lookup(this, path, QString(), side, [this, showing](const QImage &cached, const QString &) {
        if (showing != m_showing)
            return; // the cell shows another file by now
        if (!cached.isNull()) {
            showPicture(cached, false);
            return;
        }
        askCamera();
    });
}

void HVPhotoCollectionViewCell::askCamera()
{
    if (!m_fmObject)
        return;
    m_request.ask(*m_fmObject, m_imgView, QStringLiteral("thumb"));
}

void HVPhotoCollectionViewCell::settleRequest()
{
    m_request.settle();
}

void HVPhotoCollectionViewCell::setRObject(const HVResultObject &result)
{
    m_rObject = result;
    // The request has its answer, so it no longer counts as pending.
    m_request.reset();
    // Taken without raising the number: the file is still the same, only its picture is new.
    const quint64 showing = m_showing;
    const QSize side(imageSide(), imageSide());
    HVFileThumbnails::decode(this, result.loadedData(), false, MainScreen::width(), m_imgView->path(), side,
                             [this, showing](const QImage &picture) {
                                 if (showing != m_showing)
                                     return;
                                 // Bytes that make no picture leave the view empty.
                                 showPicture(picture, true);
                             });
}

void HVPhotoCollectionViewCell::showPicture(const QImage &picture, bool dissolve)
{
    // An empty picture leaves this false, so the next setFmObject with the same file does not
    // return early but looks the thumbnail up again.
    m_hasThumbnail = !picture.isNull();
    const QPixmap pixmap = picture.isNull() ? QPixmap() : QPixmap::fromImage(picture);
    if (dissolve) {
        CrossDissolve::run(m_imgView, pixmap, kDissolveMs);
    } else if (pixmap.isNull()) {
        m_imgView->clear();
    } else {
        m_imgView->setPixmap(pixmap);
    }
}

void HVPhotoCollectionViewCell::longPressToChangeStatus()
{
    if (!m_fmObject)
        return;
    m_fmObject->isSelect = !m_fmObject->isSelect;
    showSelection();
}

void HVPhotoCollectionViewCell::longPress(LongPressGestureRecognizer *recognizer)
{
    // Only the start of a press counts; reacting to its later states as well would flip the mark
    // back.
    if (!recognizer || recognizer->state() != LongPressGestureRecognizer::Began)
        return;
    longPressToChangeStatus();
    if (HVPhotoCollectionViewCellDelegate *d = delegate())
        d->longPressPhotoCollectionViewCell(this);
}
