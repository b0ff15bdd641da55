#pragma once

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QVariantList>
#include <QWidget>

// A grid of category squares, three to a row. Each load adds buttons (their
// tag, the "tag" property, is the item's index in that load) on top of what is
// there; the owner finds them in categoryButtons() and wires what it needs.
class JNCategoryView : public QWidget
{
    Q_OBJECT
public:
    explicit JNCategoryView(QWidget *parent = nullptr);

    // Items with "typeName" and "typePic".
    void loadCategoryWithData(const QVariantList &data);
    QList<QPushButton *> categoryButtons() const;

    static QRectF frameForIndex(int index);

private:
    QList<QPointer<QPushButton>> m_categoryButtons;
};
