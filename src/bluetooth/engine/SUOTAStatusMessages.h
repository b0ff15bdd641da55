#pragma once

#include <QString>

// The texts of the SUOTA status codes a peripheral notifies ("Unknown error"
// for a code the table does not hold).
namespace SUOTAStatusMessages {
constexpr int ImageStarted = 0x10; // awaited after the memory-device word
constexpr int CompletedOk = 2;     // awaited after each block and after the end of the image
QString text(int code);
// A code that reports a step done (1: memory device set, 2: completed, 0x10:
// image started) rather than an error.
bool isSuccess(int code);
} // namespace SUOTAStatusMessages
