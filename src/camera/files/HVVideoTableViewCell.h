#pragma once

#include "HVFileManagerObject.h"
#include "HVFileSendObject.h"
#include "HVFileThumbnails.h"
#include "HVResultObject.h"

#include <QLabel>
#include <QWidget>

class HVThumbImageView;

// One video of the file browser's list: its key frame across the row (from
// the cache, else asked of the camera; the browser hands back the camera's
// answer through setRObject), the recording day, month and year, the
// duration and the row's place in the list ("3/12").
class HVVideoTableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit HVVideoTableViewCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    void againInit();
    void setFmObject(const HVFileManagerObject::Ptr &record);
    HVFileManagerObject::Ptr fmObject() const { return m_fmObject; }
    // The camera's key frame of the row's video: decoded off the main thread,
    // cached and shown with the cached duration.
    void setRObject(const HVResultObject &result);
    const HVResultObject &rObject() const { return m_rObject; }
    // See HVPhotoCollectionViewCell::settleRequest.
    void settleRequest();

    HVThumbImageView *imgView() const { return m_imgView; }
    QLabel *labelDay() const { return m_labelDay; }
    QLabel *labelMouth() const { return m_labelMouth; }
    QLabel *labelYear() const { return m_labelYear; }
    QLabel *labelTime() const { return m_labelTime; }
    QLabel *countNumAtIndex() const { return m_countNumAtIndex; }
    bool showsThumbnail() const { return m_hasThumbnail; }
    HVFileSendObjectPtr pendingRequest() const { return m_request.pending(); }

    // Row height for the screen width: the key frame's 143:320 band and a line.
    static int rowHeight();
    static QSize imageSize();

private:
    void showDate();
    void askCamera();

    QString m_reuseIdentifier;
    HVThumbImageView *m_imgView = nullptr;
    QLabel *m_labelDay = nullptr;
    QLabel *m_labelMouth = nullptr;
    QLabel *m_labelYear = nullptr;
    QLabel *m_labelTime = nullptr;
    QLabel *m_countNumAtIndex = nullptr;
    HVFileManagerObject::Ptr m_fmObject;
    HVResultObject m_rObject;
    CellThumbnailRequest m_request;
    quint64 m_showing = 0;
    bool m_hasThumbnail = false;
};
