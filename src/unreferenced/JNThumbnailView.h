#pragma once

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QVariantList>
#include <QWidget>

// A grid of videos, two to a row: a button (tag = the item's index in its load)
// under the picture, the name and the author below it. Loads add to what is
// there; data() holds the last load's items.
class JNThumbnailView : public QWidget
{
    Q_OBJECT
public:
    explicit JNThumbnailView(QWidget *parent = nullptr);

    // Items with "thumbnailUrl", "videoName" and "videoAuthor".
    void loadThumbnailView(const QVariantList &data);
    QList<QPushButton *> thumbnailButtons() const;
    QVariantList data() const { return m_data; }

    // The picture's (= the button's) frame of the item at index.
    static QRectF frameForIndex(int index);

private:
    QList<QPointer<QPushButton>> m_thumbnailButtons;
    QVariantList m_data;
};
