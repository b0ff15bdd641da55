/*
 * Builds one table row out of child widgets and passes presses of its edit button on to a
 * delegate. The constructor creates all children in one go, and the owner later reaches them
 * through the getters to fill in real content. A press travels from the button's clicked signal
 * through downClick to the delegate, which gets the row itself and the button's tag.
 */
#include "HVFinishedTableViewCell.h"

#include "CustomColors.h"
#include "DownloadArt.h"
#include "HVThumbImageView.h"
#include "Localization.h"
#include "MainScreen.h"
#include "OlderCameraArt.h"
#include "OlderCameraButton.h"
#include "QXProgressView.h"

namespace {
// Callers give only the horizontal alignment; vertical centring is added here. The parent owns the
// label.
QLabel *makeLabel(QWidget *parent, const QString &name, const QRect &frame, const QString &text, const QFont &font,
                  Qt::Alignment align)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(frame);
    label->setFont(font);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}
} // namespace

HVFinishedTableViewCell::HVFinishedTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier)
{
    setObjectName(QStringLiteral("finishedTableViewCell"));
    againInit();
}

// Creates every child without removing earlier ones, so it must run just once for each row.
void HVFinishedTableViewCell::againInit()
{
    // The name and the bar are placed from the middle, the other parts at fixed x positions. At a
    // width of 320 the name starts at 160 - 75 = 85, just where the thumbnail ends (15 + 70).
    const int W = MainScreen::width();
    resize(W, kRowHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(3, 3, 3));
    setPalette(palette);

    m_imgView = new HVThumbImageView(this);
    m_imgView->setObjectName(QStringLiteral("imgView"));
    m_imgView->setGeometry(15, 15, 70, 50);
    m_imgView->setScaledContents(true);
    m_imgView->setPixmap(DownloadArt::imageNamed(QStringLiteral("video_default")));
    m_imgView->setProperty("imageName", QStringLiteral("video_default"));

    m_labelName =
        makeLabel(this, QStringLiteral("labelName"), QRect(W / 2 - 75, 10, 150, 25), QStringLiteral("XXXX3349.jpg"),
                  OlderCameraArt::font(Fonts::Face::HelveticaBold, 13), Qt::AlignLeft);

    m_progress = new QXProgressView(QRect(W / 2 - 75, 37, 150, 10), this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setNoColor(QColor(27, 26, 26));
    m_progress->setPrsColor(QColor(206, 67, 49));
    m_progress->setProgress(0);
    m_progressValue = 0;

    m_labelDownloadNum =
        makeLabel(this, QStringLiteral("labelDownloadNum"), QRect(100, 50, 150, 15), QStringLiteral("0.0MB"),
                  OlderCameraArt::font(Fonts::Face::System, 10), Qt::AlignLeft);

    m_buttonDown = new OlderCameraButton(this);
    m_buttonDown->setObjectName(QStringLiteral("buttonDown"));
    m_buttonDown->setGeometry(270, 15, 30, 30);
    m_buttonDown->setBackgroundNames(QStringLiteral("edit_nor"), QStringLiteral("edit_pre"));
    connect(m_buttonDown, &QPushButton::clicked, this, [this] { downClick(m_buttonDown); });

    m_labelSpeed =
        makeLabel(this, QStringLiteral("labelSpeed"), QRect(235, 50, 100, 15), localized("photo_edit_edit_label"),
                  OlderCameraArt::font(Fonts::Face::System, 10), Qt::AlignHCenter);

    m_separator = new QWidget(this);
    m_separator->setObjectName(QStringLiteral("separator"));
    // With a row height of 80, y 79 is the last pixel line.
    m_separator->setGeometry(0, 79, W, 1);
    m_separator->setAutoFillBackground(true);
    QPalette line = m_separator->palette();
    QColor grey = CustomColors::customGrayColor();
    grey.setAlphaF(0.3);
    line.setColor(QPalette::Window, grey);
    m_separator->setPalette(line);
}

// The button must not be null. One without a tag property reports 0, and without a delegate the
// press is dropped.
void HVFinishedTableViewCell::downClick(QPushButton *button)
{
    if (HVFinishedTableViewCellDelegate *d = delegate())
        d->finishedTableViewCellClickedButtonAtIndex(this, button->property("tag").toLongLong());
}
