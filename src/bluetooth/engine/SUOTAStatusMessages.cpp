/*
 * Turns a status code into the text for the log and the error alert, and tells the codes that
 * report progress from those that report an error.
 */
#include "SUOTAStatusMessages.h"

namespace SUOTAStatusMessages {

bool isSuccess(int code)
{
    // Success here does not mean that the code was the awaited one. The update compares that first
    // and asks this only about a mismatch, to choose how the stop is worded.
    return code == 1 || code == CompletedOk || code == ImageStarted;
}

QString text(int code)
{
    // Codes 0 and below have no case and reach the default: the caller passes 0 for an empty value
    // and a negative number for a byte from 0x80 up.
    switch (code) {
    case 1:
        return QStringLiteral(
            "Valid memory device has been configured by initiator. No sleep state while in this mode");
    case 2:
        return QStringLiteral("SPOTA process completed successfully.");
    case 3:
        return QStringLiteral("Forced exit of SPOTAR service.");
    case 4:
        return QStringLiteral("Overall Patch Data CRC failed");
    case 5:
        return QStringLiteral("Received patch Length not equal to PATCH_LEN characteristic value");
    case 6:
        return QStringLiteral("External Mem Error (Writing to external device failed)");
    case 7:
        return QStringLiteral("Internal Mem Error (not enough space for Patch)");
    case 8:
        return QStringLiteral("Invalid memory device");
    case 9:
        return QStringLiteral("Application error");
    case 0x10:
        return QStringLiteral("SPOTA started for downloading image (SUOTA application)");
    case 0x11:
        return QStringLiteral("Invalid image bank");
    case 0x12:
        return QStringLiteral("Invalid image header");
    case 0x13:
        return QStringLiteral("Invalid image size");
    case 0x14:
        return QStringLiteral("Invalid product header");
    case 0x15:
        return QStringLiteral("Same Image Error");
    case 0x16:
        return QStringLiteral("Failed to read from external memory device");
    default:
        return QStringLiteral("Unknown error");
    }
}

} // namespace SUOTAStatusMessages
