#pragma once

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QVariantList>
#include <QWidget>

class RemotePictureView;

// A grid of photo squares, three to a row from y 0. Each photo is a button (tag
// = the item's index in its load) under a picture view that lets touches
// through. Loads add to what is there; hotPhotosPics holds the last load's.
class JNHotPhotosView : public QWidget
{
    Q_OBJECT
public:
    explicit JNHotPhotosView(QWidget *parent = nullptr);

    // Items with "thumbnailUrl".
    void loadHotPhotosData(const QVariantList &data);
    QList<QPushButton *> hotPhotosButtons() const;
    QList<RemotePictureView *> hotPhotosPics() const;

    static QRectF frameForIndex(int index);

private:
    QList<QPointer<QPushButton>> m_hotPhotosButtons;
    QList<QPointer<RemotePictureView>> m_hotPhotosPics;
};
