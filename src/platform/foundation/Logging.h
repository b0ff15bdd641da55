#pragma once

#include <QLoggingCategory>

// One logging category per subsystem. A failure a user could meet is logged
// at warning level in its subsystem's category: what failed, for which file,
// address or command, and why; never a secret or a token. Debug output is
// switched on per category, e.g. QT_LOGGING_RULES="zorvik.camera.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcApp)       // "zorvik.app": start-up, life cycle, folders
Q_DECLARE_LOGGING_CATEGORY(lcCamera)    // "zorvik.camera": the command and data link, settings
Q_DECLARE_LOGGING_CATEGORY(lcDownloads) // "zorvik.downloads": camera and online downloads, the album
Q_DECLARE_LOGGING_CATEGORY(lcFirmware)  // "zorvik.firmware": the server check, the file, the upload
Q_DECLARE_LOGGING_CATEGORY(lcFeed)      // "zorvik.feed": the square's feed, lists and their cache
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)   // "zorvik.network": HTTP requests, pictures, reachability
Q_DECLARE_LOGGING_CATEGORY(lcMedia)     // "zorvik.media": live picture, players, decoders
Q_DECLARE_LOGGING_CATEGORY(lcBluetooth) // "zorvik.bluetooth": the Bluetooth LE central and update
Q_DECLARE_LOGGING_CATEGORY(lcModules)   // "zorvik.modules": modules and libraries loaded on first use
