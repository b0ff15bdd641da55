/*
 * Shows a photo's caption in white, centred text over a translucent black bar that lets the mouse
 * through to what lies beneath. The text is read once, in setupCaption, and the label follows the
 * bar's size with 10 pixels free on each side.
 */
#include "RQCaptionView.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

RQCaptionView::RQCaptionView(const RQPhotoPtr &photo, QWidget *parent) : QWidget(parent), m_photo(photo)
{
    setObjectName(QStringLiteral("captionView"));
    setGeometry(0, 0, 320, 44);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setupCaption();
}

void RQCaptionView::setupCaption()
{
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("captionLabel"));
    m_label->setGeometry(QRect(10, 0, width() - 20, height()));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    QFont font;
    font.setPixelSize(17);
    m_label->setFont(font);
    m_label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    const QString caption = m_photo ? m_photo->caption() : QString();
    // Just a null caption becomes a space; an empty one stays empty.
    m_label->setText(caption.isNull() ? QStringLiteral(" ") : caption);
}

QSize RQCaptionView::sizeThatFits(const QSize &size) const
{
    const QFontMetrics metrics(m_label->font());
    // Wraps at the label's real width: a bar 320 wide wraps at 300, and text 42 high then gives a
    // bar 62 high.
    const QRect text = metrics.boundingRect(QRect(0, 0, qMax(1, size.width() - 20), 9999),
                                            Qt::TextWordWrap | Qt::AlignCenter, m_label->text());
    return QSize(size.width(), text.height() + 20);
}

void RQCaptionView::paintEvent(QPaintEvent *)
{
    // The black translucent bar style.
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 153));
}

void RQCaptionView::resizeEvent(QResizeEvent *)
{
    m_label->setGeometry(QRect(10, 0, width() - 20, height()));
}
