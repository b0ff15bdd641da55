/*
 * Builds a bar of two icon buttons with captions, placed around the middle of the screen, and
 * reports taps to a delegate. Both constructors run initView, which creates the children and
 * connects the clicks to actionClick. That passes on the tag stored in the button's property, so
 * the delegate tells the buttons apart by number.
 */
#include "HVEditView.h"

#include "Localization.h"
#include "MainScreen.h"
#include "ViewerArt.h"

#include <QLabel>
#include <QPushButton>

namespace {
QPushButton *barButton(QWidget *parent, const QString &normal, const QString &pressed, int tag, const QRect &frame,
                       int leftInset)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(frame);
    button->setProperty("tag", tag);
    button->setFocusPolicy(Qt::NoFocus);
    const QPixmap icon = ViewerArt::imageNamed(normal);
    button->setIcon(icon);
    button->setIconSize(icon.size());
    // The image sits off the button's centre as its edge insets put it.
    const int left = leftInset > 0 ? leftInset : 0;
    // A positive inset pads the left and pushes the icon right, a negative one does the reverse.
    // With 50, an 80 pixel wide button leaves its right-hand 30 pixels to the icon; with -50, its
    // left-hand 30.
    const int right = leftInset < 0 ? -leftInset : 0;
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: gray; "
                                         "padding-left: %1px; padding-right: %2px; }")
                              .arg(left)
                              .arg(right));
    QObject::connect(button, &QPushButton::pressed, button,
                     [button, pressed] { button->setIcon(ViewerArt::imageNamed(pressed)); });
    // Qt also emits released when the pointer slides off the held button, so the normal icon
    // returns even without a click.
    QObject::connect(button, &QPushButton::released, button,
                     [button, normal] { button->setIcon(ViewerArt::imageNamed(normal)); });
    return button;
}

QLabel *caption(QWidget *parent, const QString &key, const QRect &frame, Qt::Alignment alignment)
{
    auto *label = new QLabel(localized(key), parent);
    label->setGeometry(frame);
    label->setAlignment(alignment | Qt::AlignVCenter);
    QFont font;
    font.setPixelSize(15);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}
} // namespace

HVEditView::HVEditView(QWidget *parent) : QWidget(parent)
{
    initView();
}

HVEditView::HVEditView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
    initView();
}

// Null and a widget without the property both give 0, which matches neither button's tag.
int HVEditView::tagOf(const QWidget *button)
{
    return button ? button->property("tag").toInt() : 0;
}

// The constructor runs this once; another call would add a second set of children over the first.
void HVEditView::initView()
{
    setObjectName(QStringLiteral("editView"));
    // The screen's width at creation, not the bar's, places the buttons.
    const int half = MainScreen::width() / 2;
    // The pair mirrors around the middle: at width 375 half is 187, so this button spans 63 to 143
    // and the other starts at 231, both 44 away from the middle.
    m_download = barButton(this, QStringLiteral("downicon_nor"), QStringLiteral("downicon_pre"), kDownloadTag,
                           QRect(half - 124, 2, 80, 31), 50);
    m_download->setObjectName(QStringLiteral("editDownloadButton"));
    m_downloadLabel =
        caption(this, QStringLiteral("photo_edit_download_label"), QRect(half - 102, 44, 58, 16), Qt::AlignRight);
    m_delete = barButton(this, QStringLiteral("delcon_nor"), QStringLiteral("delcon_pre"), kDeleteTag,
                         QRect(half + 44, 2, 80, 31), -50);
    m_delete->setObjectName(QStringLiteral("editDeleteButton"));
    m_deleteLabel =
        caption(this, QStringLiteral("photo_edit_delete_label"), QRect(half + 44, 44, 58, 16), Qt::AlignLeft);
    connect(m_download, &QPushButton::clicked, this, [this] { actionClick(m_download); });
    connect(m_delete, &QPushButton::clicked, this, [this] { actionClick(m_delete); });
}

void HVEditView::actionClick(QPushButton *button)
{
    if (HVEditViewDelegate *d = delegate())
        d->editViewClickedButtonAtIndex(this, tagOf(button));
}
