#pragma once

#include <QString>

// YES when the dotted version `version` is newer than `other`, by the same
// rules as the live isVersionSmallerThan: the shorter version is padded with
// zero parts ("2.0" is newer than "1.9.9"), and a last part with a "-suffix"
// counts just below its number (1.0.7 is newer than 1.0.7-beta).
bool isVersionBiggerThan(const QString &version, const QString &other);
