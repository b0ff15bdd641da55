#pragma once

#include <QFileDevice>
#include <QString>

// The application's folders. With ZORVIK_HOME set, all of them live under that
// one root (tests and the simulator use it so nothing touches the user's files).
namespace Paths {
QString home();      // ZORVIK_HOME, or empty when the platform's folders are used
QString documents(); // the documents folder
QString caches();    // the caches folder
QString config();    // where the user defaults file lives
QString pictures();  // the root of the photo library's albums
// Creates the folder when missing, each missing level for the user alone
// (0700: the folders hold account data and service keys); returns path.
QString ensure(const QString &path);

// Files that hold account data or keys: readable and writable by the user alone.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Narrows an existing file that others may read to kOwnerOnly.
void keepPrivate(const QString &file);
} // namespace Paths
