#include "Logging.h"

// Debug lines are off unless QT_LOGGING_RULES switches them on.

Q_LOGGING_CATEGORY(lcApp, "zorvik.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCamera, "zorvik.camera", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDownloads, "zorvik.downloads", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFirmware, "zorvik.firmware", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFeed, "zorvik.feed", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetwork, "zorvik.network", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMedia, "zorvik.media", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBluetooth, "zorvik.bluetooth", QtInfoMsg)
Q_LOGGING_CATEGORY(lcModules, "zorvik.modules", QtInfoMsg)
