#pragma once

#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

// A table row that holds an array of buttons for its owner; nothing more.
class KDTableGridViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit KDTableGridViewCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    QList<QPushButton *> buttons() const { return m_buttons; }
    void setButtons(const QList<QPushButton *> &buttons) { m_buttons = buttons; }

private:
    QString m_reuseIdentifier;
    QList<QPushButton *> m_buttons;
};
