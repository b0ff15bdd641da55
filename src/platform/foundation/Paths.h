#pragma once

#include <QString>

// The application's folders. With ZORVIK_HOME set, all of them live under that
// one root (tests and the simulator use it so nothing touches the user's files).
namespace Paths {
QString home();                      // ZORVIK_HOME, or empty when the platform's folders are used
QString documents();                 // the documents folder
QString caches();                    // the caches folder
QString config();                    // where the user defaults file lives
QString pictures();                  // the root of the photo library's albums
QString ensure(const QString &path); // creates the folder when missing; returns path
} // namespace Paths
