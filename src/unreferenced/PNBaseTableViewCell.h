#pragma once

#include "PNXibViewUtils.h"

#include <QString>
#include <QWidget>

// A table row that comes from the nib named after its class. Its content
// view covers the row; the row's owner puts its views there.
class PNBaseTableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit PNBaseTableViewCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    QWidget *contentView() const { return m_contentView; }

    // A cell of class T from the nib named after T; nothing when the nib
    // yields no cell of that class.
    template <typename T> static T *cellFromNib()
    {
        QObject *loaded = PNXibViewUtils::loadFromXibNamedWithFileOwner(
            QString::fromLatin1(T::staticMetaObject.className()), nullptr);
        T *cell = qobject_cast<T *>(loaded);
        if (!cell)
            delete loaded;
        return cell;
    }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_reuseIdentifier;
    QWidget *m_contentView;
};
