/*
 * Lays out photo squares in three columns and fills them from a list of maps. loadHotPhotosData
 * places a button and a picture view on the same square that frameForIndex computes, and both
 * become children of this widget, which owns them. The lists hold guarded pointers only, so an
 * entry turns null if its widget is destroyed.
 */
#include "JNHotPhotosView.h"

#include "CommunityArt.h"
#include "MainScreen.h"
#include "RemotePictureView.h"

JNHotPhotosView::JNHotPhotosView(QWidget *parent) : QWidget(parent) {}

QList<QPushButton *> JNHotPhotosView::hotPhotosButtons() const
{
    QList<QPushButton *> buttons;
    for (const auto &b : m_hotPhotosButtons)
        buttons << b.data();
    return buttons;
}

QList<RemotePictureView *> JNHotPhotosView::hotPhotosPics() const
{
    QList<RemotePictureView *> pics;
    for (const auto &p : m_hotPhotosPics)
        pics << p.data();
    return pics;
}

// Four gaps of 4 share the width with three squares. At a width of 376 the side is (376 - 16) / 3
// = 120, and index 4 (column 1, row 1) lands at x 128, y 124.
QRectF JNHotPhotosView::frameForIndex(int index)
{
    const double s = (MainScreen::width() - 16.0) / 3.0;
    const int c = index % 3;
    const int r = index / 3;
    return QRectF((c + 1) * 4 + s * c, (s + 4) * r, s, s);
}

void JNHotPhotosView::loadHotPhotosData(const QVariantList &data)
{
    // Only the pointers are dropped; the earlier picture views stay as children.
    m_hotPhotosPics.clear();
    const QPixmap placeholder = data.isEmpty() ? QPixmap() : CommunityArt::imageNamed(QStringLiteral("1：1"));
    for (int i = 0; i < data.size(); ++i) {
        const QRect frame = frameForIndex(i).toRect();
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("hotPhotoButton"));
        button->setProperty("tag", i);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        button->setGeometry(frame);
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        m_hotPhotosButtons << button;

        auto *picture = new RemotePictureView(this);
        picture->setObjectName(QStringLiteral("hotPhotoPicture"));
        picture->setGeometry(frame);
        picture->load(data.at(i).toMap().value(QStringLiteral("thumbnailUrl")).toString(), placeholder);
        picture->show();
        picture->raise();
        m_hotPhotosPics << picture;
    }
}
