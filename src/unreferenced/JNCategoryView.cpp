/*
 * Lays out categories as a grid of square buttons, each with a picture and a name over it.
 * loadCategoryWithData makes the buttons, places them with frameForIndex and keeps guarded
 * pointers to them, which categoryButtons hands out.
 */
#include "JNCategoryView.h"

#include "CommunityArt.h"
#include "MainScreen.h"
#include "RemotePictureView.h"

#include <QLabel>

JNCategoryView::JNCategoryView(QWidget *parent) : QWidget(parent) {}

QList<QPushButton *> JNCategoryView::categoryButtons() const
{
    QList<QPushButton *> buttons;
    // A button deleted elsewhere appears as a null entry, so callers must check each one.
    for (const auto &b : m_categoryButtons)
        buttons << b.data();
    return buttons;
}

QRectF JNCategoryView::frameForIndex(int index)
{
    // Four gaps of 4 take 16 of the width. On a screen 320 wide a side is 101.33, and index 4
    // (column 1, row 1) starts at 8 + 101.33 = 109.33 in both directions.
    const double s = (MainScreen::width() - 16.0) / 3.0;
    const int c = index % 3;
    const int r = index / 3;
    return QRectF((c + 1) * 4 + s * c, (r + 1) * 4 + s * r, s, s);
}

void JNCategoryView::loadCategoryWithData(const QVariantList &data)
{
    const QPixmap placeholder = data.isEmpty() ? QPixmap() : CommunityArt::imageNamed(QStringLiteral("1：1"));
    for (int i = 0; i < data.size(); ++i) {
        const QVariantMap item = data.at(i).toMap();
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("categoryButton"));
        button->setProperty("tag", i);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        button->setGeometry(frameForIndex(i).toRect());

        auto *background = new RemotePictureView(button, RemotePictureView::Stretch);
        background->setObjectName(QStringLiteral("categoryPicture"));
        background->setGeometry(button->rect());
        background->load(item.value(QStringLiteral("typePic")).toString(), placeholder);

        auto *label = new QLabel(item.value(QStringLiteral("typeName")).toString(), button);
        label->setObjectName(QStringLiteral("categoryName"));
        label->setGeometry(7, 7, 100, 20);
        // Lets a press on the name reach the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(
            QStringLiteral("color: white; font-weight: bold; font-size: 18px; background: transparent;"));

        button->show();
        m_categoryButtons << button;
    }
}
