/*
 * Builds a bottom card of labels, a progress bar and a cancel button, and reports a tap on that
 * button to the delegate. Both constructors end in initView(), which creates the children as
 * Qt-owned widgets of the card. Afterwards the owner drives the display: setProgressValue() moves
 * the bar, while the two text labels are set separately through their accessors. Mouse presses and
 * releases that reach the panel itself are swallowed.
 */
#include "HVDeleteView.h"

#include "CustomColors.h"
#include "FileBrowserArt.h"
#include "Localization.h"
#include "MainScreen.h"
#include "QXProgressView.h"

#include <QMouseEvent>

namespace {

QLabel *cardLabel(QWidget *card, const char *name, const QRect &frame, const QString &text, const QColor &colour,
                  int pixelSize, Qt::Alignment alignment)
{
    auto *label = new QLabel(text, card);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(frame);
    // Callers choose the horizontal alignment only; vertical centring is added for every label.
    label->setAlignment(alignment | Qt::AlignVCenter);
    QFont font;
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return label;
}

} // namespace

HVDeleteView::HVDeleteView(QWidget *parent) : QWidget(parent)
{
    initView();
}

HVDeleteView::HVDeleteView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
    initView();
}

// Run once by whichever constructor is used; a further call would build a second card over the
// first.
void HVDeleteView::initView()
{
    // The layout follows the screen's size, not this widget's, so a frame of another size does not
    // move or resize the card.
    const int w = MainScreen::width();
    const int h = MainScreen::height();
    setObjectName(QStringLiteral("deleteView"));

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("card"));
    m_card->setGeometry(0, h - kCardHeight, w, kCardHeight);
    // A plain child QWidget paints no background of its own; this flag makes it fill itself with
    // the palette's Window colour, set to white below.
    m_card->setAutoFillBackground(true);
    QPalette palette = m_card->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_card->setPalette(palette);

    cardLabel(m_card, "titleLabel", QRect(0, 0, w, 50), localized("Delete"), Qt::black, 17, Qt::AlignHCenter);
    // The platform's plain grey (white at 0.5), as the edit bar's titles.
    const QColor grey(128, 128, 128);
    cardLabel(m_card, "statusLabel", QRect(18, 50, w - 36, 30), localized("Deleteing"), grey, 15, Qt::AlignLeft);

    m_progress = new QXProgressView(QRect(18, 80, w - 36, 10), m_card);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setNoColor(Qt::white);
    m_progress->setPrsColor(QColor(206, 67, 49));
    m_progress->setBorderColor(CustomColors::customGrayColor());
    m_progress->setBorderWidth(1);
    // Needs m_progress, so it comes after the bar is created. This half-way value and the "50%"
    // and "50/100" texts are only initial values and are not linked to each other.
    setProgressValue(0.5);

    m_labelPercentage =
        cardLabel(m_card, "labelPercentage", QRect(18, 90, 100, 30), QStringLiteral("50%"), grey, 15, Qt::AlignLeft);
    // At the fixed x 202 on every width: level with the bar's right end on a
    // 320-point screen.
    m_labelNumber =
        cardLabel(m_card, "labelNumber", QRect(202, 90, 100, 30), QStringLiteral("50/100"), grey, 15, Qt::AlignRight);

    m_cancel = new QPushButton(localized("Cancel"), m_card);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Placed from the card's bottom edge: y = 200 - 10 - 44 = 146, which leaves 10 pixels free
    // below the button.
    m_cancel->setGeometry(8, kCardHeight - 10 - 44, w - 16, 44);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    // The images stretch across the button, as a resizable image does.
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: black; border: 1px solid rgb(197, 197, 197); "
                                           "border-radius: 6px; background: rgb(245, 245, 245); } "
                                           "QPushButton:pressed { background: rgb(220, 220, 220); }"));
    // These properties only record the image names; the look comes from the style sheet above, in
    // the same greys FileBrowserArt paints for those names.
    m_cancel->setProperty("normalImage", QStringLiteral("setting_finish_bg"));
    m_cancel->setProperty("highlightedImage", QStringLiteral("setting_finish_oc"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { btnDoneClick(m_cancel); });
}

void HVDeleteView::setProgressValue(double fraction)
{
    m_progressValue = fraction;
    m_progress->setProgress(fraction);
}

void HVDeleteView::btnDoneClick(QPushButton *button)
{
    // Without a delegate the tap does nothing. No tag is set on the button here, and an unset
    // property converts to 0.
    if (HVDeleteViewDelegate *d = delegate())
        d->deleteViewClickedButtonAtIndex(this, button ? button->property("tag").toInt() : 0);
}

void HVDeleteView::mousePressEvent(QMouseEvent *event)
{
    // Over the grid and the bars, outside the card: the touch goes nowhere.
    event->accept();
}

void HVDeleteView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
