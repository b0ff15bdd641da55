/*
 * Builds a picture area and a bottom bar of three mode buttons, and changes their looks when a
 * subclass calls the protected methods. A click on a mode button only reaches the subclass through
 * reportTap; the selected look moves when the subclass then calls selectModeButton. The picture's
 * y position doubles as state: at 0 a tap toggles the bar, and at the raised position it does
 * nothing.
 */
#include "OlderModeView.h"

#include "Localization.h"
#include "OlderCameraArt.h"
#include "OlderCameraButton.h"

#include <QMouseEvent>

namespace {
const QColor kBarColor(28, 28, 28);
} // namespace

OlderModeView::OlderModeView(const QRect &frame, const int (&tags)[3], int barTag, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);

    m_pView = new QWidget(this);
    m_pView->setObjectName(QStringLiteral("pView"));
    m_pView->setGeometry(0, 0, kPictureWidth, kPictureHeight);

    m_modeBar = new QWidget(this);
    m_modeBar->setObjectName(QStringLiteral("modeBar"));
    if (barTag)
        m_modeBar->setProperty("tag", barTag);
    // Made before the buttons, so it lies beneath them and darkens only the bar's own colour.
    m_barShade = new QWidget(m_modeBar);
    m_barShade->setObjectName(QStringLiteral("barShade"));
    m_barShade->setAutoFillBackground(true);
    QPalette shade = m_barShade->palette();
    shade.setColor(QPalette::Window, QColor(0, 0, 0, 128));
    m_barShade->setPalette(shade);
    setBarColor(kBarColor);

    static const char *const titles[3] = {"camera_activity_mode_record", "camera_activity_mode_quick_shot",
                                          "camera_activity_mode_photograph"};
    static const char *const names[3] = {"buttonRecord", "buttonFast", "buttonPhoto"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new OlderCameraButton(m_modeBar);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setTag(tags[i]);
        button->setText(localized(titles[i]));
        // The buttons start at x 50, 130 and 210. With a width of 60 each, that leaves gaps of 20
        // between them and 50 at either end of the 320-wide bar.
        button->setGeometry(50 + 80 * i, 13, 60, 33);
        // The lambda puts off the pure virtual call until a click, when the subclass is fully
        // built.
        connect(button, &QPushButton::clicked, this, [this, button] { reportTap(button); });
        m_buttons[i] = button;
    }
    // Record starts selected.
    for (int i = 0; i < 3; ++i)
        styleModeButton(m_buttons[i], i == 0);

    m_labelTip = new QLabel(localized("Precise Quality Conting"), this);
    m_labelTip->setObjectName(QStringLiteral("labelTip"));
    m_labelTip->setGeometry(0, 80, kPictureWidth, 30);
    m_labelTip->setAlignment(Qt::AlignCenter);
    m_labelTip->setFont(OlderCameraArt::font(Fonts::Face::Condensed, 18));
    m_labelTip->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    OlderCameraArt::setAlpha(m_labelTip, 0.0);

    // Qt holds back the resize event of a widget that has not been shown, so the bar is placed by
    // hand here. The handler ignores its argument, so null will do.
    resizeEvent(nullptr);
}

void OlderModeView::resizeEvent(QResizeEvent *)
{
    // The bar follows the bottom edge: in a view 300 high it starts at y 240, just under the
    // picture.
    m_modeBar->setGeometry(0, height() - kBarHeight, kPictureWidth, kBarHeight);
    m_barShade->setGeometry(0, 0, kPictureWidth, kBarHeight);
}

void OlderModeView::setBarColor(const QColor &color)
{
    m_barColor = color;
    QPalette palette = m_modeBar->palette();
    palette.setColor(QPalette::Window, color);
    m_modeBar->setPalette(palette);
    m_modeBar->setAutoFillBackground(color.alpha() > 0);
    m_modeBar->update();
}

void OlderModeView::styleModeButton(OlderCameraButton *button, bool selected)
{
    button->setBackgroundNames(selected ? QStringLiteral("stylebtn_oc") : QString(), QString());
    button->setFont(selected ? OlderCameraArt::font(Fonts::Face::HelveticaBold, 15)
                             : OlderCameraArt::font(Fonts::Face::System, 15));
    button->setTitleColor(selected ? QColor(Qt::white) : OlderCameraArt::greyTitle());
    // Drawing does not use this property; it is the record that hasSelectedLook reads back.
    button->setProperty("selectedLook", selected);
}

bool OlderModeView::hasSelectedLook(const QPushButton *button)
{
    return button && button->property("selectedLook").toBool();
}

bool OlderModeView::isPictureRaised() const
{
    return m_pView->y() != 0;
}

// The phone animates these changes over 0.5 s; here, as the phone's frames do,
// the views take their end state at once.
void OlderModeView::showFullPicture()
{
    m_pView->setGeometry(0, 0, kPictureWidth, kPictureHeight);
    // Only the bar's half-dark layer shows over the picture.
    setBarColor(Qt::transparent);
}

void OlderModeView::showRaisedPicture()
{
    // The picture's bottom edge moves from 240 to 209, and the non-zero y makes playViewHide
    // ignore taps.
    m_pView->setGeometry(0, -kRaise, kPictureWidth, kPictureHeight);
    setBarColor(kBarColor);
}

void OlderModeView::selectModeButton(int index)
{
    if (index < 0 || index > 2)
        return;
    for (int i = 0; i < 3; ++i)
        styleModeButton(m_buttons[i], i == index);
}

void OlderModeView::showTip(const QString &text)
{
    m_labelTip->setText(text);
    OlderCameraArt::setAlpha(m_labelTip, 1.0);
}

void OlderModeView::hideTip()
{
    OlderCameraArt::setAlpha(m_labelTip, 0.0);
}

void OlderModeView::playViewHide()
{
    if (m_pView->y() != 0)
        return;
    // isHidden tells whether the bar itself was hidden, even while the whole view is off screen;
    // isVisible would then be false in both cases and break the toggle.
    m_modeBar->setVisible(m_modeBar->isHidden());
}

void OlderModeView::mousePressEvent(QMouseEvent *event)
{
    // A press of another button clears the flag, so it cancels a tap in progress.
    m_pressed = event->button() == Qt::LeftButton;
    m_pressAt = event->position().toPoint();
}

// The distance is across plus down: a move of 6 and 4 still counts as a tap, while 6 and 5 does
// not.
void OlderModeView::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap: pressed and released in about the same place. Taps on the mode
    // buttons stay with the buttons.
    if (m_pressed && event->button() == Qt::LeftButton &&
        (event->position().toPoint() - m_pressAt).manhattanLength() <= 10)
        playViewHide();
    m_pressed = false;
}
