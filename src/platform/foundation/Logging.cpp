#include "Logging.h"

Q_LOGGING_CATEGORY(lcApp, "zorvik.app")
Q_LOGGING_CATEGORY(lcCamera, "zorvik.camera")
Q_LOGGING_CATEGORY(lcDownloads, "zorvik.downloads")
Q_LOGGING_CATEGORY(lcFirmware, "zorvik.firmware")
Q_LOGGING_CATEGORY(lcFeed, "zorvik.feed")
Q_LOGGING_CATEGORY(lcNetwork, "zorvik.network")
Q_LOGGING_CATEGORY(lcMedia, "zorvik.media")
Q_LOGGING_CATEGORY(lcBluetooth, "zorvik.bluetooth")
Q_LOGGING_CATEGORY(lcModules, "zorvik.modules")
