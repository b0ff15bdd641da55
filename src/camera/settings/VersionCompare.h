#pragma once

#include <QString>

// YES when the dotted version `version` is older than `other`: the parts before
// the last compare as integers, the last part as a number that counts just below
// itself when it carries a "-suffix" (1.0.7-beta < 1.0.7). A version with fewer
// parts is padded with zero parts, so "1.0" is older than "1.0.7".
bool isVersionSmallerThan(const QString &version, const QString &other);
