/*
 * Shows a modal message box inside a window, as a box on a dimming overlay. The constructor only
 * stores texts and button titles; show() picks the host window and build() creates the widgets
 * there. layoutBox() then sizes texts and buttons, and runs again whenever the overlay changes
 * size. A button click goes through clickButtonAtIndex(), which closes the alert before telling
 * the listeners, while dismiss() closes it without telling them. openAlerts() tracks the shown
 * alerts for the static lookups.
 */
#include "AlertView.h"

#include "DragScroller.h"
#include "Window.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {
constexpr int kTextPadding = 16;
constexpr int kTextTop = 20;
constexpr int kTextBottom = 20;
constexpr int kTextGap = 4;
// Longer unbroken runs (addresses, codes) may wrap anywhere.
constexpr int kLongestRun = 16;

QList<QPointer<AlertView>> &openAlerts()
{
    static QList<QPointer<AlertView>> list;
    return list;
}

// Counts the characters since the last space or inserted break. In a run of 33 characters, breaks
// go in before the 17th and the 33rd, giving pieces of 16, 16 and 1. Text with shorter words comes
// back unchanged.
QString breakable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > kLongestRun) {
            out += QChar(0x200B); // a zero-width space: a place to wrap
            run = 1;
        }
        out += c;
    }
    return out;
}

QLabel *textLabel(const QString &text, int pixelSize, bool bold, QWidget *parent)
{
    auto *label = new QLabel(breakable(text), parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Titles and messages are shown literally, so markup characters in them are not interpreted.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    // A new child widget counts as hidden until it is told to show. layoutBox() skips hidden
    // labels, so this line decides whether a label takes up space.
    label->setVisible(!text.isEmpty());
    return label;
}

const QString kButtonStyle =
    QStringLiteral("QPushButton { border: none; border-top: 1px solid rgb(219, 219, 219); background: transparent; "
                   "color: rgb(0, 122, 255); padding: 0 8px; } "
                   "QPushButton:pressed { background: rgb(229, 229, 229); }");
} // namespace

// The parent widget only serves to find the window later; it is not the QObject parent, because
// the alert deletes itself in close(). The cancel button comes first here: with cancel and two
// others, cancel is 0 and the others 1 and 2. Without cancel the others start at 0.
AlertView::AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
                     const QStringList &otherButtonTitles, Handler handler, QWidget *parent)
    : QObject(nullptr), m_title(title), m_message(message), m_handler(std::move(handler)), m_parent(parent)
{
    if (!cancelButtonTitle.isEmpty()) {
        m_buttons.push_back(cancelButtonTitle);
        m_hasCancel = true;
    }
    m_buttons.append(otherButtonTitles);
}

AlertView::~AlertView()
{
    // The overlay is a child of the host window, not of the alert, so it would stay on screen if
    // it were not removed here.
    if (m_overlay)
        m_overlay->deleteLater();
    openAlerts().removeAll(QPointer<AlertView>(this));
}

bool AlertView::isVisible() const
{
    return m_overlay && !m_done;
}

// The button widgets are made in build(), so the result is null until the alert has been shown.
QPushButton *AlertView::buttonAtIndex(int index) const
{
    return m_box && index >= 0 && index < m_buttonWidgets.size() ? m_buttonWidgets.at(index) : nullptr;
}

void AlertView::show()
{
    // An alert is shown at most once: a second call while it is open, or one after it has closed,
    // does nothing.
    if (m_overlay || m_done)
        return;
    QWidget *host = m_parent ? m_parent->window() : QApplication::activeWindow();
    // The key window is the last resort, and build() also copes with having no host at all.
    if (!host)
        host = Window::keyWindow();
    build(host);
    openAlerts().push_back(this);
}

void AlertView::build(QWidget *host)
{
    auto *overlay = new QWidget(host);
    overlay->setObjectName(QStringLiteral("alertOverlay"));
    overlay->setAttribute(Qt::WA_StyledBackground);
    // Keeps mouse events that the overlay leaves unhandled from passing on to the window beneath
    // it.
    overlay->setAttribute(Qt::WA_NoMousePropagation);
    overlay->setStyleSheet(QStringLiteral("#alertOverlay { background: rgba(0, 0, 0, 102); }"));
    m_overlay = overlay;

    auto *box = new QWidget(overlay);
    const QString name = QStringLiteral("alert_%1").arg(m_tag);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1 { background: rgb(248, 248, 248); border-radius: 13px; }").arg(name));
    m_box = box;

    m_texts = new QScrollArea(box);
    m_texts->setObjectName(QStringLiteral("alertTexts"));
    m_texts->setFrameShape(QFrame::NoFrame);
    m_texts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_texts->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_texts->setWidgetResizable(false);
    m_texts->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *texts = new QWidget();
    // The title goes first when there is one; a lone message is drawn as the title.
    const bool messageOnly = m_title.isEmpty();
    // With an empty title the message takes the large bold label, and the second label gets no
    // text and stays hidden.
    textLabel(messageOnly ? m_message : m_title, 17, true, texts)->setObjectName(QStringLiteral("alertTitle"));
    textLabel(messageOnly ? QString() : m_message, 13, false, texts)->setObjectName(QStringLiteral("alertMessage"));
    m_texts->setWidget(texts);
    DragScroller::enable(m_texts);

    for (int i = 0; i < m_buttons.size(); ++i) {
        auto *button = new QPushButton(m_buttons.at(i), box);
        button->setObjectName(QStringLiteral("alertButton%1").arg(i));
        button->setFocusPolicy(Qt::NoFocus);
        QFont font = button->font();
        font.setPixelSize(17);
        font.setBold(m_hasCancel && i == 0);
        button->setFont(font);
        connect(button, &QPushButton::clicked, this, [this, i] { clickButtonAtIndex(i); });
        m_buttonWidgets.push_back(button);
    }

    // Two objects are watched: the host, so the overlay keeps covering it, and the overlay, so the
    // box is laid out again for the new size.
    overlay->installEventFilter(this);
    if (host) {
        host->installEventFilter(this);
        overlay->setGeometry(host->rect());
    } else {
        // Without a host the overlay is a window of its own and needs a size from somewhere.
        overlay->resize(Window::kWidth, Window::kHeight);
    }
    layoutBox();
    overlay->show();
    overlay->raise();
}

// Computes the box from the inside out: text height at the final width, then the button block,
// then whatever height is left for the text, and last the box centred in the overlay. It can be
// repeated at any time while the overlay exists, and the qMax calls keep sizes from going negative
// in a tiny window.
void AlertView::layoutBox()
{
    if (!m_overlay || !m_box)
        return;
    const QSize area = m_overlay->size();
    const int width = qMax(0, qMin(kWidth, area.width() - 2 * kMargin));
    const int textWidth = qMax(0, width - 2 * kTextPadding);

    QWidget *texts = m_texts->widget();
    int textHeight = 0;
    for (auto *label : texts->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->isHidden())
            continue;
        if (textHeight > 0)
            textHeight += kTextGap;
        const int height = label->heightForWidth(textWidth);
        label->setGeometry(0, textHeight, textWidth, height);
        textHeight += height;
    }
    texts->resize(textWidth, textHeight);

    // Two buttons side by side when both titles fit, else one under the other
    // with the cancel button last.
    const int count = int(m_buttonWidgets.size());
    // Only a pair can share a row, and each title with its padding must fit half the width; one
    // long title is enough to stack both.
    bool sideBySide = count == 2;
    for (QPushButton *button : std::as_const(m_buttonWidgets)) {
        const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 2 * kTextPadding;
        sideBySide = sideBySide && needed <= width / 2;
    }
    const int buttonsHeight = sideBySide ? kButtonHeight : count * kButtonHeight;

    // Texts taller than the window allows scroll; the buttons stay in view.
    const int chrome = kTextTop + kTextBottom + buttonsHeight;
    const int shownText = qMax(0, qMin(textHeight, area.height() - 2 * kMargin - chrome));
    m_texts->setGeometry(kTextPadding, kTextTop, textWidth, shownText);
    const int buttonsTop = kTextTop + shownText + kTextBottom;

    QList<int> order;
    for (int i = 0; i < count; ++i)
        order << i;
    // Only the places change, not the indexes. For cancel, A and B the order 0, 1, 2 becomes 1, 2,
    // 0, so cancel is drawn at the bottom and still reports 0.
    if (!sideBySide && m_hasCancel && count > 2)
        order.move(0, count - 1);
    for (int place = 0; place < count; ++place) {
        QPushButton *button = m_buttonWidgets.at(order.at(place));
        QString style = kButtonStyle;
        if (sideBySide) {
            const int left = place == 0 ? 0 : width / 2;
            // The right button takes the remainder, so an odd width leaves no gap: 271 splits into
            // 135 and 136.
            button->setGeometry(left, buttonsTop, place == 0 ? width / 2 : width - width / 2, kButtonHeight);
            if (place > 0)
                style += QStringLiteral(" QPushButton { border-left: 1px solid rgb(219, 219, 219); }");
        } else {
            button->setGeometry(0, buttonsTop + place * kButtonHeight, width, kButtonHeight);
        }
        button->setStyleSheet(style);
        // A title longer than its button is shortened, never cut off.
        button->setText(button->fontMetrics().elidedText(m_buttons.at(order.at(place)), Qt::ElideMiddle,
                                                         button->width() - 2 * kTextPadding));
    }
    const int height = buttonsTop + buttonsHeight;
    m_box->setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

// Resizing runs in two steps: a new host size changes the overlay's geometry, and the resize event
// this causes on the overlay comes back here and lays out the box.
bool AlertView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_overlay) {
        if (watched == m_overlay->parentWidget())
            m_overlay->setGeometry(m_overlay->parentWidget()->rect());
        else if (watched == m_overlay)
            layoutBox();
    }
    return QObject::eventFilter(watched, event);
}

// Shared ending of clicks and dismissals; callers check m_done first. Deletion is deferred because
// this can run inside the clicked signal of a button on the overlay.
void AlertView::close()
{
    m_done = true;
    openAlerts().removeAll(QPointer<AlertView>(this));
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->deleteLater();
    }
    deleteLater();
}

void AlertView::clickButtonAtIndex(int index)
{
    if (m_done)
        return;
    // Closing comes first, so that a listener which opens another alert or asks for the visible
    // ones no longer finds this one. The object itself lives on until its deferred deletion, so it
    // can still be handed to the handler.
    close();
    Q_EMIT clicked(index);
    if (m_handler)
        m_handler(this, index);
}

// Neither the clicked signal nor the handler runs, so whoever waits for an answer hears nothing.
void AlertView::dismiss()
{
    if (m_done)
        return;
    close();
}

QList<AlertView *> AlertView::visibleAlerts()
{
    QList<AlertView *> out;
    for (const auto &a : openAlerts()) {
        if (a && a->isVisible())
            out.push_back(a.data());
    }
    return out;
}

// When several visible alerts share a tag, the one shown first is returned.
AlertView *AlertView::visibleAlertWithTag(int tag)
{
    for (AlertView *a : visibleAlerts()) {
        if (a->tag() == tag)
            return a;
    }
    return nullptr;
}

void AlertView::dismissAll()
{
    // Walks over the copy that visibleAlerts() returns, since each dismissal removes an entry from
    // openAlerts().
    for (AlertView *a : visibleAlerts())
        a->dismiss();
}
