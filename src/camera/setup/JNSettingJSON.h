#pragma once

#include "JNSettingProperties.h"

#include <QString>
#include <functional>
#include <optional>

class QObject;

// The maker's firmware information request: GET "/firmware/download" with the
// last connected camera's serial number as "serialNumber".
class JNSettingJSON
{
public:
    struct Error
    {
        QString domain;
        int code = 0;
        QString description;
    };
    using Completion = std::function<void(std::optional<JNSettingProperties> record, std::optional<Error> error)>;

    static constexpr const char *kPath = "/firmware/download";

    // Calls completion once on the main thread while context lives: with the
    // record when the server answered code 20000, else with an error (domain
    // empty and code -1 for another server code). Without a known serial
    // number nothing is sent and completion is never called.
    // Answers whether a request went out.
    static bool sendFirmwareUpdateRequestWithBlock(QObject *context, Completion completion);

    // The request's address for a serial number (percent-encoded).
    static QUrl requestUrl(const QString &serialNumber);
};
