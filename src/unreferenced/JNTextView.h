#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QPointer>

class QLabel;

// A multi-line text field with a placeholder line, shown while the field is
// empty. Changing the font sizes the placeholder for it.
class JNTextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit JNTextView(const QRect &frame, QWidget *parent = nullptr);

    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &placeholder);
    QColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const QColor &color);
    QLabel *placeholderLabel() const { return m_placeholderLabel; }

    void textDidChange();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyLabelColour();

    QString m_placeholder;
    QColor m_placeholderColor = QColor(211, 211, 211);
    QPointer<QLabel> m_placeholderLabel;
};
