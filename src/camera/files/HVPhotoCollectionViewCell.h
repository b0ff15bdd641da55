#pragma once

#include "HVFileManagerObject.h"
#include "HVFileSendObject.h"
#include "HVFileThumbnails.h"
#include "HVResultObject.h"
#include "WeakDelegate.h"

#include <QWidget>

class HVPhotoCollectionViewCell;
class HVThumbImageView;
class LongPressGestureRecognizer;

// Told that a long press toggled the selection of a grid cell's photo.
class HVPhotoCollectionViewCellDelegate
{
public:
    virtual ~HVPhotoCollectionViewCellDelegate() = default;
    virtual void longPressPhotoCollectionViewCell(HVPhotoCollectionViewCell *cell) = 0;
};

// One photo of the file browser's grid: its thumbnail (from the cache, else
// asked of the camera through the thumbnail queue; the browser hands back the
// camera's answer through setRObject) and, in select mode, a white border on
// a selected photo. A long press toggles the selection.
class HVPhotoCollectionViewCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSelectedBorder = 4;
    static constexpr int kLongPressMs = 500;

    explicit HVPhotoCollectionViewCell(QWidget *parent = nullptr);

    void againInit();
    void setFmObject(const HVFileManagerObject::Ptr &record);
    HVFileManagerObject::Ptr fmObject() const { return m_fmObject; }
    // The camera's thumbnail of the cell's file: decoded off the main thread,
    // cached and shown.
    void setRObject(const HVResultObject &result);
    const HVResultObject &rObject() const { return m_rObject; }
    // The queue has sent or dropped the cell's request without an answer for
    // it: the next showing of the file asks again.
    void settleRequest();

    void longPressToChangeStatus();
    void longPress(LongPressGestureRecognizer *recognizer);

    HVThumbImageView *imgView() const { return m_imgView; }
    HVPhotoCollectionViewCellDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(HVPhotoCollectionViewCellDelegate *delegate) { m_delegate.set(delegate); }
    // A picture of the file (not the default one) is on show.
    bool showsThumbnail() const { return m_hasThumbnail; }
    // The request this cell last queued, while it is still queued.
    HVFileSendObjectPtr pendingRequest() const { return m_request.pending(); }

    static int imageSide();

private:
    void showSelection();
    void showPicture(const QImage &picture, bool dissolve);
    void askCamera();

    HVThumbImageView *m_imgView = nullptr;
    HVFileManagerObject::Ptr m_fmObject;
    HVResultObject m_rObject;
    WeakDelegate<HVPhotoCollectionViewCellDelegate> m_delegate;
    LongPressGestureRecognizer *m_longPress = nullptr;
    CellThumbnailRequest m_request;
    quint64 m_showing = 0; // bumped per file shown: late lookups are dropped
    bool m_hasThumbnail = false;
};
