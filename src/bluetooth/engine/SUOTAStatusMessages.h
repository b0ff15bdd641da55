#pragma once

#include <QString>

// The texts of the SUOTA status codes a peripheral notifies ("Unknown error"
// for a code the table does not hold).
namespace SUOTAStatusMessages {
constexpr int ImageStarted = 0x10;  // awaited after the memory-device word
constexpr int CompletedOk = 2;      // awaited after each block and after the end of the image
constexpr int MemoryConfigured = 1; // the memory device was accepted
QString text(int code);
// The failure text of a status that came where another was awaited. It says
// so, with the code; a status that reports progress or success does not lend
// its own text to the failure.
QString unexpected(int code);
} // namespace SUOTAStatusMessages
