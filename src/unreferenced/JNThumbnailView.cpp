/*
 * Builds a two-column grid from a list of maps. Each load walks its items, asks frameForIndex for
 * the cell and creates a button, two labels and a picture as children of the view. Cell sizes come
 * from the screen width, not from the widget's own size.
 */
#include "JNThumbnailView.h"

#include "CommunityArt.h"
#include "MainScreen.h"
#include "PlatformColors.h"
#include "RemotePictureView.h"

#include <QLabel>

JNThumbnailView::JNThumbnailView(QWidget *parent) : QWidget(parent) {}

QList<QPushButton *> JNThumbnailView::thumbnailButtons() const
{
    QList<QPushButton *> buttons;
    // A button destroyed elsewhere leaves a null entry, so callers must check the pointers.
    for (const auto &b : m_thumbnailButtons)
        buttons << b.data();
    return buttons;
}

QRectF JNThumbnailView::frameForIndex(int index)
{
    // Two columns and three 4-pixel gaps fill the width: at 320, w is 154 and h 86.625. Index 3 is
    // column 1, row 1, which puts it at x = 162, y = 124.625. The 38 added to h leaves room for
    // the two text lines.
    const double w = (MainScreen::width() - 12.0) / 2.0;
    const double h = w * 9.0 / 16.0;
    const int c = index % 2;
    const int r = index / 2;
    return QRectF((c + 1) * 4 + w * c, (h + 38) * r, w, h);
}

void JNThumbnailView::loadThumbnailView(const QVariantList &data)
{
    m_data = data;
    // Fetched once and shared by every item; an empty list needs none.
    const QPixmap placeholder = data.isEmpty() ? QPixmap() : CommunityArt::imageNamed(QStringLiteral("16：1"));
    for (int i = 0; i < data.size(); ++i) {
        const QVariantMap item = data.at(i).toMap();
        const QRectF frame = frameForIndex(i);
        const double x = frame.x();
        const double y = frame.y();
        const double w = frame.width();
        const double h = frame.height();

        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("thumbnailButton"));
        button->setProperty("tag", i);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        button->setGeometry(frame.toRect());
        // Children added to a parent already on screen stay hidden until shown.
        button->show();

        auto *name = new QLabel(this);
        name->setObjectName(QStringLiteral("thumbnailName"));
        name->setGeometry(QRectF(x, y + h + 2, w, 19).toRect());
        name->setStyleSheet(
            QStringLiteral("color: white; font-weight: bold; font-size: 12px; background: transparent;"));
        name->show();
        auto *author = new QLabel(this);
        author->setObjectName(QStringLiteral("thumbnailAuthor"));
        author->setGeometry(QRectF(x, y + h + 14, w, 19).toRect());
        author->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 10px; background: transparent;")
                                  .arg(PlatformColors::lightTextCss()));
        author->show();

        auto *picture = new RemotePictureView(this);
        picture->setObjectName(QStringLiteral("thumbnailPicture"));
        picture->setGeometry(frame.toRect());
        picture->load(item.value(QStringLiteral("thumbnailUrl")).toString(), placeholder);
        picture->show();
        picture->raise();

        name->setText(item.value(QStringLiteral("videoName")).toString());
        author->setText(item.value(QStringLiteral("videoAuthor")).toString());
        m_thumbnailButtons << button;
    }
}
