/*
 * Lays a label over the text viewport to stand in for a placeholder. The label is created hidden,
 * gets its text and size from setPlaceholder, and is then shown or hidden by textChanged. A font
 * change runs setPlaceholder again, since the measured size depends on the font.
 */
#include "JNTextView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

JNTextView::JNTextView(const QRect &frame, QWidget *parent) : QPlainTextEdit(parent)
{
    setGeometry(frame);
    setFrameShape(QFrame::NoFrame);
    auto *label = new QLabel(viewport());
    label->setObjectName(QStringLiteral("placeholderLabel"));
    label->setWordWrap(true);
    // Lets clicks on the label reach the viewport, so they still place the cursor.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFont(font());
    label->hide();
    label->lower();
    m_placeholderLabel = label;
    applyLabelColour();
    connect(this, &QPlainTextEdit::textChanged, this, &JNTextView::textDidChange);
}

void JNTextView::applyLabelColour()
{
    m_placeholderLabel->setStyleSheet(
        QStringLiteral("background: transparent; color: %1;").arg(m_placeholderColor.name(QColor::HexArgb)));
}

void JNTextView::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    m_placeholderLabel->setText(placeholder);
    if (placeholder.isEmpty()) {
        m_placeholderLabel->hide();
        return;
    }
    // The label starts where the text does and takes the size its text needs
    // within the field less those margins.
    const QRect bounds(0, 0, qMax(0, width() - 10), qMax(0, height() - 18));
    // A 200 x 60 field gives bounds of 190 x 42; wrapped text that measures taller than 42 is cut
    // there by boundedTo.
    const QSize needed = QFontMetrics(m_placeholderLabel->font())
                             .boundingRect(bounds, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, placeholder)
                             .size();
    const QPoint origin = viewport()->mapFrom(this, QPoint(5, 9));
    m_placeholderLabel->setGeometry(QRect(origin, needed.boundedTo(bounds.size())));
    m_placeholderLabel->show();
}

void JNTextView::setPlaceholderColor(const QColor &color)
{
    m_placeholderColor = color;
    applyLabelColour();
}

void JNTextView::textDidChange()
{
    m_placeholderLabel->setVisible(toPlainText().isEmpty());
}

void JNTextView::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    // The QPointer is tested because a font change can arrive while no label exists.
    if (event->type() == QEvent::FontChange && m_placeholderLabel) {
        m_placeholderLabel->setFont(font());
        setPlaceholder(m_placeholder);
    }
}
