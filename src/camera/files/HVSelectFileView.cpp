/*
 * Builds a bar of three flat text buttons laid out for the screen's width and reports taps to a
 * delegate. Both constructors end in initView, which creates the buttons and tags the two outer
 * ones. A tap on either goes through actionClick, which reads the tag back and hands it to the
 * delegate.
 */
#include "HVSelectFileView.h"

#include "Localization.h"
#include "MainScreen.h"

namespace {

QPushButton *barButton(QWidget *parent, const char *name, const QRect &frame, const QString &title,
                       const QString &alignment)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(frame);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; background: transparent; "
                                         "text-align: %1; } QPushButton:pressed { color: rgb(240, 190, 180); }")
                              .arg(alignment));
    return button;
}

} // namespace

HVSelectFileView::HVSelectFileView(QWidget *parent) : QWidget(parent)
{
    initView();
}

HVSelectFileView::HVSelectFileView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
    initView();
}

// A null button or one without a tag gives 0, which is neither of the bar's two tags.
int HVSelectFileView::tagOf(const QWidget *button)
{
    return button ? button->property("tag").toInt() : 0;
}

// Each call creates a new set of buttons, so the constructors call it once.
void HVSelectFileView::initView()
{
    const int w = MainScreen::width();
    setObjectName(QStringLiteral("selectFileView"));
    // The texts may be longer than the phone's short ones: the side buttons
    // grow inwards, the title keeps the middle.
    m_buttonCancel =
        barButton(this, "buttonCancel", QRect(10, 9, 70, 44), localized("photo_button_cancel"), QStringLiteral("left"));
    m_buttonCancel->setProperty("tag", kCancelTag);
    connect(m_buttonCancel, &QPushButton::clicked, this, [this] { actionClick(m_buttonCancel); });

    m_labelTitle = barButton(this, "labelTitle", QRect(w / 2 - 100, 9, 200, 44), localized("photo_choose_count"),
                             QStringLiteral("center"));
    // A title only: it takes no taps.
    m_labelTitle->setEnabled(false);

    m_buttonSelectAll =
        barButton(this, "buttonSelectAll", QRect(w - 90, 9, 80, 44), localized("All_Select"), QStringLiteral("right"));
    m_buttonSelectAll->setProperty("tag", kSelectAllTag);
    connect(m_buttonSelectAll, &QPushButton::clicked, this, [this] { actionClick(m_buttonSelectAll); });
}

// Without a delegate the tap is dropped. The bar changes neither m_isAll nor its texts by itself.
void HVSelectFileView::actionClick(QPushButton *button)
{
    if (HVSelectFileViewDelegate *d = delegate())
        d->selectFileViewClickedButtonAtIndex(this, tagOf(button));
}
