#include "AlertView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
QList<QPointer<AlertView>> &openAlerts()
{
    static QList<QPointer<AlertView>> list;
    return list;
}
} // namespace

AlertView::AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
                     const QStringList &otherButtonTitles, Handler handler, QWidget *parent)
    : QObject(nullptr), m_title(title), m_message(message), m_handler(std::move(handler)), m_parent(parent)
{
    if (!cancelButtonTitle.isEmpty())
        m_buttons.push_back(cancelButtonTitle);
    m_buttons.append(otherButtonTitles);
}

AlertView::~AlertView()
{
    if (m_box)
        m_box->deleteLater();
    openAlerts().removeAll(QPointer<AlertView>(this));
}

bool AlertView::isVisible() const
{
    return m_box && !m_done;
}

void AlertView::show()
{
    if (m_box)
        return;
    QWidget *parent = m_parent ? m_parent.data() : QApplication::activeWindow();
    m_box = new QMessageBox(parent);
    m_box->setObjectName(QStringLiteral("alert_%1").arg(m_tag));
    m_box->setWindowTitle(m_title);
    m_box->setText(m_title.isEmpty() ? m_message : m_title);
    if (!m_title.isEmpty())
        m_box->setInformativeText(m_message);
    for (int i = 0; i < m_buttons.size(); ++i) {
        QPushButton *button = m_box->addButton(m_buttons.at(i), QMessageBox::ActionRole);
        button->setObjectName(QStringLiteral("alertButton%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { clickButtonAtIndex(i); });
    }
    openAlerts().push_back(this);
    m_box->open();
}

void AlertView::clickButtonAtIndex(int index)
{
    if (m_done)
        return;
    m_done = true;
    openAlerts().removeAll(QPointer<AlertView>(this));
    if (m_box) {
        m_box->hide();
        m_box->deleteLater();
    }
    Q_EMIT clicked(index);
    if (m_handler)
        m_handler(this, index);
    deleteLater();
}

void AlertView::dismiss()
{
    if (m_done)
        return;
    m_done = true;
    openAlerts().removeAll(QPointer<AlertView>(this));
    if (m_box) {
        m_box->hide();
        m_box->deleteLater();
    }
    deleteLater();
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
    for (AlertView *a : visibleAlerts())
        a->dismiss();
}
