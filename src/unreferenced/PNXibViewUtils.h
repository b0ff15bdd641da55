#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Loads a view from its "nib": a named description of the view kept with the
// application. Here a nib is a builder registered under the nib's name that
// makes its top-level objects for a file's owner.
class PNXibViewUtils
{
public:
    using Nib = std::function<QList<QObject *>(QObject *owner)>;

    PNXibViewUtils() = delete;

    // The first top-level object of the nib, made for owner; nothing when the
    // nib is unknown or yields no objects (any others it made are deleted).
    static QObject *loadFromXibNamedWithFileOwner(const QString &name, QObject *owner);
    // The same with no object as the owner.
    static QObject *loadViewFromXibNamed(const QString &name);

    // Adds or replaces a nib; an empty builder removes it.
    static void registerXib(const QString &name, Nib nib);
    static bool hasXib(const QString &name);
};
