/*
 * Maps nib names to builder functions and runs a builder to get a view. The methods share one
 * table, created on first use with a built-in entry that registerXib can replace or remove. The
 * caller receives the first object built.
 */
#include "PNXibViewUtils.h"

#include "PNSmallCell.h"

#include <QHash>

namespace {
QHash<QString, PNXibViewUtils::Nib> &nibs()
{
    // The application's own nibs.
    static QHash<QString, PNXibViewUtils::Nib> table{
        {QStringLiteral("PNSmallCell"), [](QObject *) { return QList<QObject *>{PNSmallCell::buildFromNib()}; }},
    };
    return table;
}
} // namespace

QObject *PNXibViewUtils::loadFromXibNamedWithFileOwner(const QString &name, QObject *owner)
{
    const auto found = nibs().constFind(name);
    if (found == nibs().constEnd() || !found.value())
        return nullptr;
    QList<QObject *> objects = found.value()(owner);
    // Nulls go before the first object is picked: a list of null, A and B yields A and deletes B.
    objects.removeAll(nullptr);
    if (objects.isEmpty())
        return nullptr;
    QObject *first = objects.takeFirst();
    qDeleteAll(objects);
    return first;
}

QObject *PNXibViewUtils::loadViewFromXibNamed(const QString &name)
{
    return loadFromXibNamedWithFileOwner(name, nullptr);
}

void PNXibViewUtils::registerXib(const QString &name, Nib nib)
{
    if (nib)
        nibs().insert(name, std::move(nib));
    else
        nibs().remove(name);
}

bool PNXibViewUtils::hasXib(const QString &name)
{
    return nibs().contains(name);
}
